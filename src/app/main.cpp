#include <QCoreApplication>
#include <QTextStream>

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("Velnor"));
    QCoreApplication::setOrganizationName(QStringLiteral("Velnor"));
    if (app.arguments().contains(QStringLiteral("--self-test")))
        return 0;
    QTextStream(stdout) << "Velnor: the main window arrives with the application shell.\n";
    return 0;
}
