; c:foo calls bar and zap, bar calls c:foo, globalfn calls nothing
(defun c:foo (/ pts)
  (setq pts (list 1 2 3))
  (bar)
  (zap pts))
(defun bar ()
  (c:foo))
(defun zap (lst)
  (foreach p lst
    (princ p)))
(defun globalfn ()
	(princ "global  text"))
