#include "features/workspace/presentation/widgets/composer/campo_de_mensaje.h"

#include "features/workspace/presentation/widgets/composer/reglas_del_compositor.h"

#include "core/ui/emoji/resaltador_de_emojis.h"

#include <QAbstractTextDocumentLayout>
#include <QFontMetricsF>
#include <QMimeData>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextLayout>

#include <algorithm>
#include <cmath>

namespace tolvan {

CampoDeMensaje::CampoDeMensaje(QWidget* parent) : QPlainTextEdit(parent) {
    setObjectName(QStringLiteral("compositor.texto"));
    setAccessibleName(QStringLiteral("Mensaje"));
    setPlaceholderText(QStringLiteral("Escribí un mensaje…"));
    setFrameShape(QFrame::NoFrame);
    // The rounded box around it is the composer's: no outline, fill or padding of a field.
    setStyleSheet(
        QStringLiteral("QPlainTextEdit, QPlainTextEdit:focus { background: transparent; border: none;"
                       " padding: 0px; }"));
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setLineWrapMode(QPlainTextEdit::WidgetWidth);
    setTabChangesFocus(true);
    setBackgroundVisible(false);
    viewport()->setAutoFillBackground(false);
    setAutoFillBackground(false);
    document()->setDocumentMargin(0);
    // Emoji in colour as they are typed.
    new ResaltadorDeEmojis(document());
    setViewportMargins(0, kRellenoVerticalDelCampo, 0, kRellenoVerticalDelCampo);
    QFont f = font();
    f.setPixelSize(14);
    setFont(f);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    connect(document(), &QTextDocument::contentsChanged, this, &CampoDeMensaje::ajustarAlto);
    ajustarAlto();
}

int CampoDeMensaje::lineasDelTexto() const {
    int lineas = 0;
    for (QTextBlock b = document()->begin(); b.isValid(); b = b.next()) {
        const QTextLayout* layout = b.layout();
        lineas += layout && layout->lineCount() > 0 ? layout->lineCount() : 1;
    }
    return lineas;
}

QSize CampoDeMensaje::sizeHint() const { return {200, alto_}; }
QSize CampoDeMensaje::minimumSizeHint() const { return {60, alto_}; }

void CampoDeMensaje::setTextoYCaret(const QString& texto, int caret) {
    setPlainText(texto);
    QTextCursor c = textCursor();
    c.setPosition(std::clamp(caret, 0, static_cast<int>(document()->characterCount() - 1)));
    setTextCursor(c);
}

int CampoDeMensaje::caret() const { return textCursor().position(); }

void CampoDeMensaje::resizeEvent(QResizeEvent* event) {
    QPlainTextEdit::resizeEvent(event);
    ajustarAlto();
    // A text that fits shows from its first line (the field kept the scroll of the smaller
    // height it had while the text grew).
    if (!desplaza_) verticalScrollBar()->setValue(0);
}

bool CampoDeMensaje::canInsertFromMimeData(const QMimeData* source) const {
    if (source->hasImage() && source->text().trimmed().isEmpty()) return false;
    return QPlainTextEdit::canInsertFromMimeData(source);
}

void CampoDeMensaje::insertFromMimeData(const QMimeData* source) {
    if (source->hasImage() && source->text().trimmed().isEmpty()) return;
    QPlainTextEdit::insertFromMimeData(source);
}

void CampoDeMensaje::ajustarAlto() {
    // A laid-out line is as tall as the font (ascent and descent), which may exceed the
    // rounded line spacing.
    const QFontMetricsF medidas(document()->defaultFont());
    const int altoDeLinea = std::max(fontMetrics().lineSpacing(), static_cast<int>(std::ceil(medidas.height())));
    const AlturaDelCampo a = alturaDelCampo(lineasDelTexto(), altoDeLinea);
    desplaza_ = a.desplaza;
    setVerticalScrollBarPolicy(a.desplaza ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
    if (a.alto == alto_) return;
    alto_ = a.alto;
    setFixedHeight(alto_);
    updateGeometry();
    Q_EMIT altoCambiado(alto_);
}

}  // namespace tolvan
