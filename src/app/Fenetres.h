#pragma once

class MainWindow;

// Registers every window of the other subsystems with the main window, so
// that its commands open them. A command whose window is not registered
// stays disabled.
void EnregistreFenetres(MainWindow &fenetre);
