// A stand-in for a file manager or another program in the end-to-end tests: a small window
// that starts a real drag (X drag and drop protocol) when the mouse is pressed on it, with
// either a file or a text, and prints whether the drop target took it. xdotool can move the
// mouse and press its button, but it cannot be the source of a drag itself.
//
// Usage: brimlox_dragsource --file PATH | --text TEXT
#include <QApplication>
#include <QDrag>
#include <QMimeData>
#include <QMouseEvent>
#include <QTimer>
#include <QUrl>
#include <QWidget>
#include <cstdio>

namespace {

class DragSource : public QWidget {
public:
    explicit DragSource(QMimeData* (*make)(const QString&), const QString& payload)
        : m_make(make), m_payload(payload) {
        setWindowTitle(QStringLiteral("drag source"));
        resize(120, 80);
    }

protected:
    void mousePressEvent(QMouseEvent*) override {
        auto* drag = new QDrag(this);
        drag->setMimeData(m_make(m_payload));
        const Qt::DropAction result = drag->exec(Qt::CopyAction | Qt::MoveAction, Qt::CopyAction);
        std::printf("%s\n", result == Qt::IgnoreAction ? "ignored" : "dropped");
        std::fflush(stdout);
        // The target fetches the dragged data only after the drop: stay and serve it a while,
        // as a file manager would.
        QTimer::singleShot(3000, qApp, &QApplication::quit);
    }

private:
    QMimeData* (*m_make)(const QString&);
    QString m_payload;
};

QMimeData* fileData(const QString& path) {
    auto* data = new QMimeData;
    data->setUrls({QUrl::fromLocalFile(path)});
    return data;
}

QMimeData* textData(const QString& text) {
    auto* data = new QMimeData;
    data->setText(text);
    return data;
}

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    const QStringList args = QApplication::arguments();
    if (args.size() != 3 || (args[1] != QLatin1String("--file") && args[1] != QLatin1String("--text"))) {
        std::fprintf(stderr, "usage: brimlox_dragsource --file PATH | --text TEXT\n");
        return 2;
    }
    DragSource source(args[1] == QLatin1String("--file") ? fileData : textData, args[2]);
    source.move(820, 300);
    source.show();
    return app.exec();
}
