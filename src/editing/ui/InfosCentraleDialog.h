#pragma once

#include "DialogueEdition.h"

// P0004: the current unit's serial number (or address) and password, read-only.
class InfosCentraleDialog : public DialogueEdition {
    Q_OBJECT
public:
    explicit InfosCentraleDialog(MainWindow &principale);
};
