(defun c:door (/ pt)
  (setq pt (getpoint "\nCorner: "))
  (princ pt))
;
; door.lsp - draws a door and its frame
;
;
;
;
;
;
;
;
(setq msg "first
second
third")
(princ msg)
;
;
;
;
(drawbox 1)
;
;
;
;
;
;
;
;
(drawbox 2)
;
;
;
;
;
;
;
;
(zoomit)
