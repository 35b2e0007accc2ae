;; DOORDLG.LSP: asks for the door width in a dialog box.
;; It holds a few mistakes on purpose, so that the analyzer has something to report.
(defun c:doordlg ()
  (door-dialog)
  (princ)
)

(defun door-dialog (/ dcl_id width height result)
  (setq dcl_id (load_dialog "door.dcl"))
  (if (not (new_dialog "door" dcl_id)) (exit))
  (set_tile "width" (rtos doorwidth 2 2))
  (action_tile "accept" "(setq width (atof (get_tile \"width\"))) (done_dialog 1)")
  (action_tile "cancel" "(done_dialog 0)")
  (setq result (start_dialog))
  (unload_dialog dcl_id)
  (if (= result 1) (door-sizes width))
)
