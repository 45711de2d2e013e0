#pragma once

#include <QString>

/// What a capture made: where the new task lives and the sentence to show for it.
struct CaptureOutcome
{
    /// The id the store gave the task when it made it; empty when nobody was signed in.
    QString localId;
    /// The task's id once the capture has settled: the server's when its answer carries another one.
    QString id;
    /// The server's message, the offline notice, or empty when nobody was signed in.
    QString message;

    friend bool operator==(const CaptureOutcome&, const CaptureOutcome&) = default;
};
