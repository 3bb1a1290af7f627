// Another application for the desktop tests: one window with a focused text field. It reports on stdout,
// one line each, its window ("window <id>"), every change of the text ("text <percent-encoded text>"),
// every key press that reaches the field ("key <Qt key> <Qt modifiers>") and whether its window has the
// keyboard ("active 1", "active 0").
//   --app-name NAME        the WM_CLASS class
#include <QApplication>
#include <QCommandLineParser>
#include <QKeyEvent>
#include <QLineEdit>
#include <QUrl>
#include <QVBoxLayout>
#include <QWidget>
#include <QWindow>

#include <cstdio>

namespace {
void report(const QByteArray& line)
{
    std::fwrite(line.constData(), 1, size_t(line.size()), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

class KeyReporter : public QObject {
public:
    using QObject::QObject;
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::KeyPress) {
            const auto* key = static_cast<QKeyEvent*>(event);
            report("key " + QByteArray::number(key->key()) + ' ' + QByteArray::number(int(key->modifiers())));
        }
        return QObject::eventFilter(watched, event);
    }
};
} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QCommandLineParser parser;
    const QCommandLineOption appName(QStringLiteral("app-name"), QStringLiteral("WM_CLASS class"),
                                     QStringLiteral("name"));
    parser.addOption(appName);
    parser.process(app);
    if (parser.isSet(appName))
        QCoreApplication::setApplicationName(parser.value(appName));

    QWidget window;
    window.setWindowTitle(QStringLiteral("Tovanelle test field"));
    auto* field = new QLineEdit(&window);
    auto* layout = new QVBoxLayout(&window);
    layout->addWidget(field);
    KeyReporter reporter;
    field->installEventFilter(&reporter);
    QObject::connect(field, &QLineEdit::textChanged,
                     [](const QString& text) { report("text " + QUrl::toPercentEncoding(text)); });
    QObject::connect(qApp, &QGuiApplication::focusWindowChanged, [&window](QWindow* focus) {
        report(focus && focus == window.windowHandle() ? "active 1" : "active 0");
    });
    window.resize(400, 80);
    window.show();
    window.activateWindow();
    field->setFocus();
    report("window " + QByteArray::number(quint64(window.winId())));
    return app.exec();
}
