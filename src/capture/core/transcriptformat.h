#pragma once

#include <QString>
#include <QStringView>

/// Turns the recogniser's raw words ("call the bank tomorrow at nine thirty pm") into the text a
/// dictation user expects and the capture parser reads ("Call the bank tomorrow at 9:30 pm"):
/// spoken clock times become digits, and the first word, weekdays, months and "I" get their
/// capital. Other numbers stay words ("buy two apples").
QString formatTranscript(QStringView words);
