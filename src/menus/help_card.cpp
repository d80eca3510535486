/*
 * Toggles one card object through two named operations.
 */
#include "help_card.h"

namespace ludo {

HelpCard::HelpCard() {
    field("card", &card);
    // Core::invoke does not call operationDone for view operations, so observers are not told.
    viewOperation("showHelp", [this] { showHelp(); });
    viewOperation("hideHelp", [this] { hideHelp(); });
}

void HelpCard::showHelp() {
    card->setActive(true);
}

void HelpCard::hideHelp() {
    card->setActive(false);
}

} // namespace ludo
