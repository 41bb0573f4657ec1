#pragma once

#include "guidance/routine_catalogue.h"

#include <QString>
#include <string>
#include <vector>

namespace quorvel::guidance {

// One checklist step as the card shows it.
struct RoutineStepCard {
    std::string id;
    QString text;
    bool checked = false;
    // Its check box and timer button take input (not once the routine is completed).
    bool enabled = true;
    // Just ticked: the item flashes briefly.
    bool pulse = false;
    // Steps with a duration have a timer button and a hint beside it.
    bool hasTimer = false;
    bool timerRunning = false;
    QString timerText;            // "Start 20s", "Running 19s"
    QString timerAccessibleName;  // "Start timer for step: …", "Stop timer for step: …"
    QString timerHint;            // "Timed guidance.", "Auto-checks when timer ends.", …
};

// Everything the "Guided routines" section shows, drawn as is by the view.
struct RoutineCardModel {
    // The routine buttons: which one is chosen.
    bool eyesActive = false;
    bool hydrationActive = false;
    bool mobilityActive = false;
    // The status line, prefixed with the chosen routine's name.
    QString status;

    // The card: hidden, and everything below empty, while no routine is chosen.
    bool cardVisible = false;
    std::string routineKey;
    QString title;
    QString meta;
    QString summary;
    std::vector<RoutineStepCard> steps;

    // The picture with Back and Next; no source when the routine has no images.
    QString imageSource;  // the path as the routine names it
    QString imageFile;    // where it is loaded from
    QString imageAccessibleName;
    QString imagePosition;  // "Image 2 of 3"
    bool previousImageEnabled = false;
    bool nextImageEnabled = false;

    bool guideVisible = false;
    QString guideText = QStringLiteral("Open guide");
    QString completeText =
        QString::fromUtf8(kDefaultCompletionActionLabel.data(),
                          static_cast<qsizetype>(kDefaultCompletionActionLabel.size()));
    bool completeEnabled = false;
    QString progress;
    // Just completed: the card flashes briefly.
    bool completionPulse = false;

    // The strict routine gate below the card.
    bool gateVisible = false;
    QString gateText;
};

}  // namespace quorvel::guidance
