;; DOORUTIL.LSP: helpers of DOOR.LSP.
(defun door-outline (a b height / c d)
  (setq c (polar b (/ pi 2) height)
        d (polar a (/ pi 2) height))
  (command "_.PLINE" a b c d "_C")
  (setq lastdoor (list a b c d))
)
