# Installing the program, its question files and its manual page.
