#include "speechrecognition.h"

#include <QDir>
#include <QFileInfo>

using namespace Qt::StringLiterals;

SpeechRecognition::SpeechRecognition(QString modelRoot)
    : m_modelRoot(std::move(modelRoot))
{ }

SpeechRecognition::~SpeechRecognition() = default;

QCoro::Task<SpeechRecognition::AuthorizationStatus> SpeechRecognition::requestAuthorization()
{
    co_return AuthorizationStatus::Authorized;
}

QCoro::Task<bool> SpeechRecognition::speechAuthorized()
{
    auto request = requestAuthorization();
    const AuthorizationStatus status = co_await std::move(request);
    co_return status == AuthorizationStatus::Authorized;
}

std::optional<SpeechRecognition::Model> SpeechRecognition::model(QStringView localeName) const
{
    // The only language with a recogniser model on this platform.
    if (localeName.compare(u"en-US", Qt::CaseInsensitive) != 0
        && localeName.compare(u"en_US", Qt::CaseInsensitive) != 0)
        return std::nullopt;
    const QDir folder(m_modelRoot + u"/en-us"_s);
    Model found{
        folder.filePath(u"en-us"_s), folder.filePath(u"en-us.lm.bin"_s), folder.filePath(u"cmudict-en-us.dict"_s)};
    // The acoustic model is a folder of files; its model definition is the one every decoder reads.
    const bool complete = QFileInfo(found.acousticModel + u"/mdef"_s).isFile()
        && QFileInfo(found.languageModel).isFile() && QFileInfo(found.dictionary).isFile();
    if (!complete)
        return std::nullopt;
    return found;
}
