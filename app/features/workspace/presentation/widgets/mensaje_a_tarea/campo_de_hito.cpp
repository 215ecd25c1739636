/*
 * Wraps a plain-text editor so that its height follows its text and its input stays within the
 * limits of a Forma. User edits arrive through textChanged, which corrects the text, adjusts the
 * height and only then announces the result; text set by the program passes under a flag and is
 * not announced. An event filter on the editor handles focus, resizing and keys, while the wrapper
 * itself paints the underline below the editor.
 */
#include "features/workspace/presentation/widgets/mensaje_a_tarea/campo_de_hito.h"

#include "core/ui/theme/tolvan_colors.h"

#include <QAbstractTextDocumentLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QTextBlock>
#include <QTextDocument>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace tolvan {

CampoDeHito::CampoDeHito(const QString& clave, const QString& etiqueta, const QString& pista, Forma forma,
                         QWidget* parent)
    : QWidget(parent), editor_(new QPlainTextEdit(this)), forma_(forma) {
    // The bare key names the editor, so the wrapper takes a suffix to keep the two apart in
    // lookups.
    setObjectName(clave + QStringLiteral("-caja"));
    auto* v = new QVBoxLayout(this);
    // The bottom margin leaves room for the underline, at most 2 px thick, which the editor would
    // otherwise cover.
    v->setContentsMargins(0, 0, 0, forma_.sinLinea ? 0 : 3);
    v->setSpacing(2);
    if (!etiqueta.isEmpty()) {
        etiqueta_ = new QLabel(etiqueta, this);
        etiqueta_->setProperty("estilo", QStringLiteral("secundario"));
        QFont f = etiqueta_->font();
        f.setPixelSize(12);
        etiqueta_->setFont(f);
        v->addWidget(etiqueta_);
    }
    editor_->setObjectName(clave);
    // Without a visible label the hint is the only name a screen reader can give.
    editor_->setAccessibleName(etiqueta.isEmpty() ? pista : etiqueta);
    editor_->setPlaceholderText(pista);
    editor_->setFrameShape(QFrame::NoFrame);
    editor_->setTabChangesFocus(true);
    editor_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    editor_->setLineWrapMode(forma_.lineasMaximas > 1 ? QPlainTextEdit::WidgetWidth : QPlainTextEdit::NoWrap);
    editor_->setStyleSheet(QStringLiteral("QPlainTextEdit { background: transparent; border: none; padding: 0; }"));
    editor_->document()->setDocumentMargin(2);
    QFont f = editor_->font();
    // Adding 0.5 before the cast rounds to the nearest pixel: 14.5 gives 15.
    f.setPixelSize(static_cast<int>(forma_.px + 0.5));
    f.setWeight(static_cast<QFont::Weight>(forma_.peso));
    editor_->setFont(f);
    editor_->installEventFilter(this);
    const bool unaLinea = forma_.sinLinea || forma_.lineasMaximas == 1;
    if (unaLinea) setMinimumHeight(44);
    v->addWidget(editor_, 0, unaLinea ? Qt::AlignVCenter : Qt::Alignment());
    connect(editor_, &QPlainTextEdit::textChanged, this, [this] {
        // setPlainText also fires this signal; without the flag, setTexto would announce its own
        // change and re-enter this handler.
        if (cambiando_) return;
        QString t = editor_->toPlainText();
        if (forma_.enterTermina && t.contains(QLatin1Char('\n'))) t.replace(QLatin1Char('\n'), QLatin1Char(' '));
        // With a limit of 5, "ab\ncdef" becomes "ab cdef" and then "ab cd". Line breaks are
        // replaced first, so both steps work on the text that is kept.
        if (t.size() > forma_.maximo) t.truncate(forma_.maximo);
        if (t != editor_->toPlainText()) {
            setTexto(t);
            // setPlainText leaves the cursor at the start, so typing on would go in front of the
            // text.
            editor_->moveCursor(QTextCursor::End);
        }
        ajustarAlto();
        Q_EMIT textoCambiado(t);
    });
    connect(editor_->document()->documentLayout(), &QAbstractTextDocumentLayout::documentSizeChanged, this,
            [this] { ajustarAlto(); });
    ajustarAlto();
}

// Neither trims to the maximum nor emits textoCambiado, so the caller must pass text that already
// fits. The height is adjusted here because the flag makes the handler return early.
void CampoDeHito::setTexto(const QString& texto) {
    cambiando_ = true;
    editor_->setPlainText(texto);
    cambiando_ = false;
    ajustarAlto();
}

void CampoDeHito::setEtiqueta(const QString& etiqueta) {
    // A field built without a label does not gain one here; only its accessible name changes.
    if (etiqueta_) etiqueta_->setText(etiqueta);
    editor_->setAccessibleName(etiqueta);
}

void CampoDeHito::setPista(const QString& pista) { editor_->setPlaceholderText(pista); }

void CampoDeHito::setHabilitado(bool habilitado) {
    editor_->setEnabled(habilitado);
    update();
}

void CampoDeHito::ajustarAlto() {
    // Lines and their height as the editor lays them out at its width (a wrapped paragraph
    // counts its lines).
    const QFontMetrics fm(editor_->font());
    QAbstractTextDocumentLayout* disposicion = editor_->document()->documentLayout();
    int lineas = 0;
    double alto = 0;
    for (QTextBlock b = editor_->document()->begin(); b.isValid(); b = b.next()) {
        // A block not laid out yet may report no lines; it still counts as one.
        lineas += std::max(1, b.layout() ? b.layout()->lineCount() : 1);
        alto += disposicion->blockBoundingRect(b).height();
    }
    const double porLinea = lineas > 0 && alto > 0 ? alto / lineas : fm.lineSpacing();
    // Forma must keep lineasMinimas no greater than lineasMaximas, as clamp requires.
    const int vistas = std::clamp(lineas, forma_.lineasMinimas, forma_.lineasMaximas);
    const int margen = static_cast<int>(editor_->document()->documentMargin() * 2) + 6;
    // Three lines of 17 px in a field of 1 to 5 lines give 51, plus a margin of 2 * 2 + 6, so 61.
    const int total = static_cast<int>(std::ceil(vistas * porLinea)) + margen;
    // A new height causes a resize, which queues this method again; the comparison lets that cycle
    // settle.
    if (editor_->height() != total) editor_->setFixedHeight(total);
    editor_->setVerticalScrollBarPolicy(lineas > forma_.lineasMaximas ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
}

bool CampoDeHito::eventFilter(QObject* watched, QEvent* event) {
    if (watched == editor_) {
        // The underline belongs to the wrapper, which does not repaint just because the editor's
        // focus changed.
        if (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut) update();
        // The editor lays its text out at the new width after this event: measure then.
        if (event->type() == QEvent::Resize)
            QMetaObject::invokeMethod(
                this, [this] { ajustarAlto(); }, Qt::QueuedConnection);
        if (event->type() == QEvent::KeyPress) {
            auto* k = static_cast<QKeyEvent*>(event);
            // The keypad flag is dropped so that the keypad's Enter counts as an unmodified one.
            const Qt::KeyboardModifiers mods = k->modifiers() & ~Qt::KeypadModifier;
            const bool conCtrl = mods == Qt::ControlModifier || mods == Qt::MetaModifier;
            // The event is not consumed, so the editor still does its own pasting afterwards; a
            // held key is reported once.
            if (k->key() == Qt::Key_V && conCtrl && !k->isAutoRepeat()) Q_EMIT pegarPedido();
            const bool enter = k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter;
            // Control/Meta+Enter belongs to the sheet's create shortcut.
            if (enter && conCtrl) return true;
            // Enter with Shift or another modifier is not an ending and goes on to the editor.
            if (enter && forma_.enterTermina && mods == Qt::NoModifier) {
                Q_EMIT terminado();
                return true;
            }
        }
    }
    return QWidget::eventFilter(watched, event);
}

void CampoDeHito::paintEvent(QPaintEvent*) {
    if (forma_.sinLinea) return;
    const TolvanColors c = TolvanColorsX::colors(this);
    QPainter p(this);
    const bool foco = editor_->hasFocus();
    const int grosor = foco ? 2 : 1;
    // Focus decides first, then the form's own colour if it is valid, then the theme's divider.
    const QColor color = foco ? c.acento : (forma_.colorDeLinea.isValid() ? forma_.colorDeLinea : c.divisor);
    p.fillRect(QRect(0, height() - grosor, width(), grosor), color);
}

}  // namespace tolvan
