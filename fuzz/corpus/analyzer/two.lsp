;MIRN(UTIL)
; two.lsp - main file
(setq scale 2.0)
(defun c:two (/ pts)
  (setq pts (mapcar '(lambda (x) (* x scale)) (list 1 2 3)))
  (util-print pts)
  (princ))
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
(defun c:again ()
  (c:two))
