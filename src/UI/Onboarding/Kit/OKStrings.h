#pragma once

#include <QString>

#include <functional>

// The texts of the kit's own controls, each asked for when it is drawn so that it follows the interface
// language.
struct OKStrings {
    std::function<QString()> continueTitle;
    std::function<QString()> startTitle; // the consent page's primary button
    std::function<QString()> waiting;    // beside the waiting dots
    std::function<QString()> later;      // the skip link
    std::function<QString()> back;
};
