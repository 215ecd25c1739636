#include "features/workspace/presentation/widgets/composer/campo_de_mensaje.h"

#include "features/workspace/presentation/widgets/composer/piezas_del_compositor.h"
#include "features/workspace/presentation/widgets/composer/reglas_del_compositor.h"

#include "core/ui/emoji/resaltador_de_emojis.h"
#include "core/ui/theme/tolvan_colors.h"

#include <QAbstractTextDocumentLayout>
#include <QClipboard>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QMimeData>
#include <QPaintEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPolygon>
#include <QRegion>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextDocumentFragment>
#include <QTextLayout>
#include <QTextOption>

#include <algorithm>
#include <cmath>
#include <memory>
#include <optional>

namespace tolvan {

CampoDeMensaje::CampoDeMensaje(QWidget* parent) : QPlainTextEdit(parent) {
    setObjectName(QStringLiteral("compositor.texto"));
    setAccessibleName(QStringLiteral("Mensaje"));
    setPista(QStringLiteral("Escribí un mensaje…"));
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
    // The first character typed and the last one erased show or hide the whole hint, not
    // only the line they changed.
    connect(document(), &QTextDocument::contentsChanged, this, [this] {
        if (pistaVisible() != conPista_) viewport()->update();
    });
    ajustarAlto();
}

CampoDeMensaje::~CampoDeMensaje() = default;

void CampoDeMensaje::setPista(const QString& pista) {
    if (pista == pista_) return;
    pista_ = pista;
    disposicionDeLaPista_.reset();
    viewport()->update();
}

bool CampoDeMensaje::pistaVisible() const {
    if (pista_.isEmpty() || !document()->isEmpty()) return false;
    // While an input method composes a character, its preedit text stands there instead.
    const QTextLayout* bloque = textCursor().block().layout();
    return !bloque || bloque->preeditAreaText().isEmpty();
}

void CampoDeMensaje::paintEvent(QPaintEvent* event) {
    // Under the caret and the text, as the control paints its placeholder.
    pintarPista(*event);
    QPlainTextEdit::paintEvent(event);
}

void CampoDeMensaje::pintarPista(const QPaintEvent& event) {
    conPista_ = pistaVisible();
    if (!conPista_) return;
    QWidget* vista = viewport();
    const int margen = static_cast<int>(document()->documentMargin());
    const QRectF zona = vista->rect().adjusted(margen, margen, 0, 0);
    QPainter p(vista);
    p.setPen(palette().placeholderText().color());
    p.setClipRect(event.rect());
    if (vista->layoutDirection() == Qt::RightToLeft) {
        // Lines aligned right from the end of the text: the painter's own layout.
        p.drawText(zona, Qt::AlignTop | Qt::TextWordWrap, pista_);
        return;
    }
    const QFont fuente = vista->font();
    if (!disposicionDeLaPista_ || fuente != fuenteDeLaPista_ || zona.width() != anchoDeLaPista_) {
        // The painter's lines for a top-aligned, word-wrapped text: each on a whole pixel,
        // the font's leading between two.
        QString texto = pista_;
        texto.replace(u'\n', QChar::LineSeparator);
        auto disposicion = std::make_unique<QTextLayout>(texto, fuente, vista);
        QTextOption opcion;
        opcion.setWrapMode(QTextOption::WordWrap);
        opcion.setTextDirection(Qt::LeftToRight);
        disposicion->setTextOption(opcion);
        // Keeps the shaped glyphs: without them every paint shapes the text again.
        disposicion->setCacheEnabled(true);
        const qreal interlineado = QFontMetricsF(fuente, vista).leading();
        qreal alto = -interlineado;
        disposicion->beginLayout();
        for (QTextLine linea = disposicion->createLine(); linea.isValid(); linea = disposicion->createLine()) {
            linea.setLineWidth(std::max<qreal>(0, zona.width()));
            alto = std::ceil(alto + interlineado);
            linea.setPosition(QPointF(0, alto));
            alto += linea.ascent() + linea.descent();
        }
        disposicion->endLayout();
        disposicionDeLaPista_ = std::move(disposicion);
        fuenteDeLaPista_ = fuente;
        anchoDeLaPista_ = zona.width();
        ++disposicionesDeLaPista_;
    }
    p.setClipRect(zona, Qt::IntersectClip);
    for (int i = 0; i < disposicionDeLaPista_->lineCount(); ++i)
        disposicionDeLaPista_->lineAt(i).draw(&p, zona.topLeft());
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

namespace {

// Under the text, the box's fill where nothing else of the box lies: opaque, so that the
// box and what lies under it are not painted again under a repaint of the text.
class RespaldoDelCampo : public QWidget {
public:
    RespaldoDelCampo(const CajaDeEntrada* caja, QWidget* parent) : QWidget(parent), caja_(caja) {
        setObjectName(QStringLiteral("compositor.texto.respaldo"));
        setAttribute(Qt::WA_OpaquePaintEvent);
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }

protected:
    void paintEvent(QPaintEvent* event) override {
        if (!caja_) return;
        QPainter p(this);
        const QColor relleno = TolvanColorsX::colors(caja_.data()).superficie;
        for (const QRect& r : event->region()) p.fillRect(r, relleno);
    }

private:
    QPointer<const CajaDeEntrada> caja_;
};

}  // namespace

void CampoDeMensaje::setCajaDetras(CajaDeEntrada* caja) {
    caja_ = caja;
    if (!respaldo_) {
        respaldo_ = new RespaldoDelCampo(caja, this);
        // Below the viewport, which paints the text over it.
        respaldo_->lower();
    }
    // Whatever moves or resizes the viewport against the box changes the part over its fill.
    viewport()->installEventFilter(this);
    installEventFilter(this);
    for (QWidget* w = parentWidget(); w && caja; w = w->parentWidget()) {
        w->installEventFilter(this);
        if (w == caja) break;
    }
    ajustarRespaldo();
}

bool CampoDeMensaje::eventFilter(QObject* objeto, QEvent* evento) {
    if (respaldo_ && (evento->type() == QEvent::Resize || evento->type() == QEvent::Move)) ajustarRespaldo();
    return QPlainTextEdit::eventFilter(objeto, evento);
}

void CampoDeMensaje::ajustarRespaldo() {
    const QWidget* vista = viewport();
    QRegion zona;
    if (caja_ && caja_->isAncestorOf(vista)) {
        const QPoint origen = vista->mapTo(caja_.data(), QPoint(0, 0));
        const QPolygon relleno = caja_->soloRelleno().translated(-origen).toFillPolygon().toPolygon();
        zona = QRegion(relleno, Qt::WindingFill) & vista->rect();
    }
    if (zona.isEmpty()) {
        respaldo_->hide();
        return;
    }
    respaldo_->setGeometry(vista->geometry());
    if (zona == QRegion(vista->rect())) {
        if (!respaldo_->mask().isEmpty()) respaldo_->clearMask();
    } else if (respaldo_->mask() != zona) {
        respaldo_->setMask(zona);
    }
    respaldo_->show();
}

void CampoDeMensaje::resizeEvent(QResizeEvent* event) {
    QPlainTextEdit::resizeEvent(event);
    ajustarAlto();
    // A text that fits shows from its first line (the field kept the scroll of the smaller
    // height it had while the text grew).
    if (!desplaza_) verticalScrollBar()->setValue(0);
}

namespace {

// The clipboard (or the selection) when `source` is its data: a paste.
std::optional<QClipboard::Mode> modoDelPortapapeles(const QMimeData* source) {
    QClipboard* portapapeles = QGuiApplication::clipboard();
    if (!portapapeles || !source) return std::nullopt;
    if (source == portapapeles->mimeData(QClipboard::Clipboard)) return QClipboard::Clipboard;
    if (portapapeles->supportsSelection() && source == portapapeles->mimeData(QClipboard::Selection))
        return QClipboard::Selection;
    return std::nullopt;
}

// The plain text pasted or dropped. A paste asks the clipboard itself for its text, once:
// the clipboard's data may change under a pointer kept across reads (the program that
// copied it has exited), which is where the text control's own paste crashes.
QString textoAInsertar(const QMimeData* source) {
    if (const auto modo = modoDelPortapapeles(source)) return QGuiApplication::clipboard()->text(*modo);
    return source ? source->text() : QString();
}

// A picture without text: the composer takes it itself, not as text.
bool esSoloImagen(const QMimeData* source, const QString& texto) {
    if (!texto.trimmed().isEmpty()) return false;
    if (const auto modo = modoDelPortapapeles(source)) {
        const QMimeData* datos = QGuiApplication::clipboard()->mimeData(*modo);
        return datos && datos->hasImage();
    }
    return source && source->hasImage();
}

}  // namespace

bool CampoDeMensaje::canInsertFromMimeData(const QMimeData* source) const {
    const QString texto = textoAInsertar(source);
    return !texto.isEmpty() && !esSoloImagen(source, texto);
}

void CampoDeMensaje::insertFromMimeData(const QMimeData* source) {
    const QString texto = textoAInsertar(source);
    if (texto.isEmpty() || esSoloImagen(source, texto)) return;
    QTextCursor cursor = textCursor();
    const qsizetype resto = document()->characterCount() - 1 - (cursor.selectionEnd() - cursor.selectionStart());
    cursor.insertFragment(QTextDocumentFragment::fromPlainText(pegadoQueCabe(texto, resto)));
    setTextCursor(cursor);
    ensureCursorVisible();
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
