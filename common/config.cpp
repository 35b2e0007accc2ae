// Configuration record and MIRN.CFG.
