#include "HelpDialog.h"

#include <QFile>
#include <QFontMetrics>
#include <QRegularExpression>
#include <QTextBrowser>
#include <QVBoxLayout>

namespace {

const QString kReadme = QStringLiteral(":/kestrun/help/README.md");

} // namespace

QString UsageSection(const QString& readme) {
    static const QRegularExpression heading(QStringLiteral("^## Using Kestrun[^\\n]*$"),
                                            QRegularExpression::MultilineOption);
    static const QRegularExpression next(QStringLiteral("^## "),
                                         QRegularExpression::MultilineOption);
    static const QRegularExpression picture(QStringLiteral("^!\\[[^\\]]*\\]\\([^)]*\\)[ \\t]*\\n?"),
                                            QRegularExpression::MultilineOption);
    QString usage = readme;
    QRegularExpressionMatch start = heading.match(readme);
    if (start.hasMatch()) {
        QRegularExpressionMatch end = next.match(readme, start.capturedEnd());
        usage = readme.mid(start.capturedStart(),
                           end.hasMatch() ? end.capturedStart() - start.capturedStart() : -1);
    }
    return usage.remove(picture);
}

HelpDialog::HelpDialog(QWidget* parent) : QDialog(parent), m_browser(new QTextBrowser(this)) {
    setWindowFlags(Qt::Window); // beside the main window, not over it
    setWindowTitle(tr("Kestrun Help"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_browser);
    m_browser->setOpenExternalLinks(true);

    QFile readme(kReadme);
    if (readme.open(QIODevice::ReadOnly))
        m_browser->setMarkdown(UsageSection(QString::fromUtf8(readme.readAll())));

    QFontMetrics metrics(font());
    resize(metrics.averageCharWidth() * 100, metrics.height() * 40);
}
