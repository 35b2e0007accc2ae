; util.lsp - helpers
(defun util-print (lst / item)
  (foreach item lst
    (princ (* item scale))
    (terpri))
  (setq t nil)
  (princ unset-var))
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
;
;
;
;
;
(defun util-unused (a / b)
  (princ a))
