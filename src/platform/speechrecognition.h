#pragma once

#include <QCoroTask>
#include <QString>
#include <QStringView>
#include <optional>

/// The offline speech recogniser behind dictation: its permission request and, per recognition
/// locale ("en-US", "fr-FR"), whether it can run at all.
class SpeechRecognition
{
public:
    enum class AuthorizationStatus
    {
        NotDetermined,
        Denied,
        Restricted,
        Authorized,
    };

    /// The files pocketsphinx needs for one language.
    struct Model
    {
        /// The acoustic model folder.
        QString acousticModel;
        QString languageModel;
        QString dictionary;
        friend bool operator==(const Model&, const Model&) = default;
    };

    /// Where Debian's pocketsphinx packages install their models.
    static constexpr QStringView defaultModelRoot = u"/usr/share/pocketsphinx/model";

    explicit SpeechRecognition(QString modelRoot = defaultModelRoot.toString());
    virtual ~SpeechRecognition();

    // Linux has no speech permission and recognition runs offline here: always authorized.
    /// Asks for authorization and gives the resulting status; never fails.
    virtual QCoro::Task<AuthorizationStatus> requestAuthorization();
    /// True only when the request comes back authorized.
    QCoro::Task<bool> speechAuthorized();

    // Linux: pocketsphinx with Debian's en-us model; no French model is packaged, so never French.
    /// The installed model for the locale, or none when recognition cannot run in it.
    std::optional<Model> model(QStringView localeName) const;
    bool isAvailable(QStringView localeName) const { return model(localeName).has_value(); }

private:
    QString m_modelRoot;
};
