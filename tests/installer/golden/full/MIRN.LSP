;MIRN NOTE: Remove the semicolon below to reinitialize mouse driver after MIRN.
;(setq XMouse T)
(SETQ MIRND "C:/MIRN/") ;MIRN directory
(defun C:MIRN ()
;MIRN - The AutoLISP Programmer's Toolkit - Copyright The MIRN Authors
;Version 2.11 - The MIRN Authors
   (setvar "cmdecho" 0)
   (if XMouse
      (command ".script" (strcat MIRND "MIRNXM"))
      (progn (command "MIRN!") (C:MNLOAD)))
)
(defun C:MNLOAD (/ fh1 s1)
;MNLOAD - loads the file last analyzed by MIRN - Copyright The MIRN Authors
;Version 2.11 - The MIRN Authors
   (setvar "cmdecho" 0)
   (graphscr)
   (if (setq fh1 (open (strcat MIRND "MIRN.SCR") "r"))
      (progn
         (setq s1 (read-line fh1))
         (close fh1)
         (initget "Yes No")
         (if (/= "No" (getkword (strcat "Load file " (substr s1 7 (- (strlen s1) 8)) " ? <Y>: ")))
            (command ".script" (strcat MIRND "MIRN")))))
   (princ)
)
