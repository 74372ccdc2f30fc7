#pragma once
// Connects the services that the lower layers leave open to the program's
// own: settings files and file errors of the translation table, the
// registry profile of the language settings, and the record store's file
// errors. The start-up calls it once, before anything is loaded.
void ConnectProgramServices();
