# Platform screen/keys/display tests.
