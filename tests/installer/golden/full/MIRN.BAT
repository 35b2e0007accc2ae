@echo off
C:\MIRN\MIRNWB %1