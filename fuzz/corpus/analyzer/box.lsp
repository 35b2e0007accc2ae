; box.lsp
;
; drawbox counts in cnt; fillbox reads it through dynamic scope
;
;
;
;
;
;
;
;
(defun drawbox (/ cnt)
  (princ)
  (setq cnt 1)
  (princ cnt)
  (fillbox)
;
;
;
  (setq cnt 2)
)
;
;
;
;
;
;
;
;
;
;
(defun fillbox ()
  (princ cnt)
)
