#pragma once

#include <QByteArray>
#include <QCoroTask>
#include <QObject>
#include <QString>

/// A streaming speech recogniser for one recording at a time: `begin`, any number of `feed`s,
/// then `finish`. Partial transcripts arrive on the main thread while it listens.
class Recognizer : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;

    /// Readies recognition in the locale ("en-US", "fr-FR"); false when it cannot run in it.
    /// May take a while the first time (a model loads); never throws.
    virtual QCoro::Task<bool> prepare(QString localeName) = 0;
    /// Starts an utterance in the prepared locale, ending any earlier one unheard.
    virtual void begin() = 0;
    /// Hands over 16 kHz mono 16-bit samples of the current utterance.
    virtual void feed(const QByteArray& samples) = 0;
    /// Ends the utterance and gives its final transcript, as raw recogniser words; empty when
    /// nothing was heard or no utterance runs. Partials of the utterance still on their way are
    /// dropped.
    virtual QString finish() = 0;

Q_SIGNALS:
    /// The best transcript so far of the current utterance, as raw recogniser words.
    void partial(const QString& text);
    /// Recognition broke down; the utterance is over.
    void failed();
};
