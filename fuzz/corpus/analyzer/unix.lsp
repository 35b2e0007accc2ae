 A
(defun f () (g (h)))
(defun g (x) (f))
	(defun h (/ *error*) "open
