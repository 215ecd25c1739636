/*
 * Supplies the pieces that content forms are assembled from, and opens a finished form in a modal
 * layer suited to the window's width. The functions build or adjust plain Qt widgets and keep no
 * state of their own, except for the last accepted text, which `limitarTexto` stores on the field
 * itself. Colours are looked up when a piece is built or decorated, while the floating button
 * looks them up at each paint. That button is placed by hand, so its owner has to call
 * `colocarBotonFlotante` whenever its size changes.
 */
#include "features/workspace/presentation/widgets/contenido/formulario_de_contenido.h"

#include "core/ui/theme/tolvan_colors.h"
#include "features/workspace/presentation/widgets/contenido/piezas_de_detalle.h"
#include "features/workspace/presentation/widgets/contenido/pintura_de_contenido.h"
#include "features/workspace/presentation/widgets/info/piezas_de_info.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPlainTextEdit>
#include <QScrollArea>
#include <QTextBlock>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace tolvan {

QWidget* barraDeFormulario(const QString& titulo, QWidget* parent, const std::function<void()>& alVolver) {
    const TolvanColors c = TolvanColorsX::colors(parent);
    auto* barra = new QWidget(parent);
    barra->setObjectName(QStringLiteral("formulario-barra"));
    barra->setMinimumHeight(56);
    auto* h = new QHBoxLayout(barra);
    h->setContentsMargins(8, 4, 16, 4);
    h->setSpacing(8);
    auto* atras = botonDeIcono(IconoDeContenido::atras, QStringLiteral("Atrás"), barra);
    atras->setObjectName(QStringLiteral("formulario-atras"));
    atras->setToolTip(QStringLiteral("Atrás"));
    // The connection holds its own copy of `alVolver` and ends with the bar, so callers may pass a
    // temporary lambda.
    QObject::connect(atras, &QToolButton::clicked, barra, alVolver);
    h->addWidget(atras);
    h->addWidget(etiquetaDeDetalle(titulo, 17, 700, c.texto, barra), 1);
    return barra;
}

QLabel* tituloDeSeccion(const QString& texto, QWidget* parent) {
    return etiquetaDeDetalle(texto, 14, 600, TolvanColorsX::colors(parent).textoSecundario, parent);
}

void decorarCampo(QWidget* campo) {
    const TolvanColors c = TolvanColorsX::colors(campo);
    // The selectors name both field classes, so one sheet serves either. `name()` gives #RRGGBB,
    // which drops any transparency in the theme's colours.
    campo->setStyleSheet(QStringLiteral("QLineEdit, QPlainTextEdit { background: %1; color: %2; border: 1px solid %3;"
                                        " border-radius: 12px; padding: 8px 10px; font-size: 14px; }"
                                        " QLineEdit:focus, QPlainTextEdit:focus { border: 2px solid %4; }")
                             .arg(c.superficie.name(), c.texto.name(), c.divisor.name(), c.acento.name()));
    QPalette pal = campo->palette();
    pal.setColor(QPalette::PlaceholderText, c.textoSecundario);
    campo->setPalette(pal);
}

QLabel* contadorDeCampo(QWidget* parent) {
    auto* l = etiquetaDeDetalle(QString(), 11, 400, TolvanColorsX::colors(parent).textoSecundario, parent);
    l->setAlignment(Qt::AlignRight);
    return l;
}

// Meant to run after each change. A text that fits is remembered; one that doesn't is replaced by
// the remembered one, so an oversized paste is refused whole, not cut. With a maximum of 1000,
// pasting 10 characters into 995 gives 1005 and the field goes back to the 995.
void limitarTexto(QPlainTextEdit* campo, int maximo) {
    const QString texto = campo->toPlainText();
    if (texto.size() <= maximo) {
        campo->setProperty("textoValido", texto);
        return;
    }
    const QString previo = campo->property("textoValido").toString().left(maximo);
    // `setPlainText` would emit `textChanged` and re-enter the caller's handler. It also clears
    // the undo history.
    const QSignalBlocker quieto(campo);
    // Moves the cursor back by the length refused: after 10 characters pasted at 290 it stands at
    // 300 and returns to 290. The bounds here and below keep it inside the restored text.
    const int cursor = std::min<int>(campo->textCursor().position() - (texto.size() - previo.size()), previo.size());
    campo->setPlainText(previo);
    QTextCursor c = campo->textCursor();
    c.setPosition(std::max(0, cursor));
    campo->setTextCursor(c);
}

void ajustarAltoEnLineas(QPlainTextEdit* campo, int minimo, int maximo) {
    // A QPlainTextEdit's document reports its height in lines, not pixels, with wrapped lines
    // counted. For limits 2 and 6 and a spacing of 17, one line gives 2 * 17 + 30 = 64 pixels and
    // nine give 6 * 17 + 30 = 132.
    const int lineas = std::clamp(static_cast<int>(std::ceil(campo->document()->size().height())), minimo, maximo);
    const int alto = lineas * campo->fontMetrics().lineSpacing() + 30;
    if (campo->height() != alto) campo->setFixedHeight(alto);
}

// Both output pointers are written unconditionally, so neither may be null.
QWidget* filaDeInterruptor(const QString& titulo, const QString& subtitulo, const QString& clave, QWidget* parent,
                           QAbstractButton** interruptor, QLabel** lineaDeSubtitulo) {
    const TolvanColors c = TolvanColorsX::colors(parent);
    auto* fila = new QWidget(parent);
    fila->setMinimumHeight(56);
    auto* h = new QHBoxLayout(fila);
    h->setContentsMargins(0, 4, 0, 4);
    auto* textos = new QVBoxLayout;
    textos->setSpacing(2);
    textos->addWidget(etiquetaDeDetalle(titulo, 14, 400, c.texto, fila));
    auto* sub = etiquetaDeDetalle(subtitulo, 12.5, 400, c.textoSecundario, fila);
    sub->setWordWrap(true);
    // An empty subtitle takes no space. A caller that fills it in later must also show it.
    sub->setVisible(!subtitulo.isEmpty());
    textos->addWidget(sub);
    h->addLayout(textos, 1);
    auto* s = new Interruptor(fila);
    s->setObjectName(clave);
    s->setAccessibleName(titulo);
    h->addWidget(s);
    *interruptor = s;
    *lineaDeSubtitulo = sub;
    return fila;
}

// Takes over `columna`, which becomes the layout of the inner widget. The middle grows first, up
// to `anchoMaximo`, and the side stretches share the rest: a maximum of 640 in a width of 900
// leaves 130 on each side.
QWidget* areaCentrada(QLayout* columna, int anchoMaximo, QWidget* parent) {
    auto* area = new QScrollArea(parent);
    area->setFrameShape(QFrame::NoFrame);
    area->setWidgetResizable(true);
    area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* dentro = new QWidget;
    auto* h = new QHBoxLayout(dentro);
    h->setContentsMargins(0, 0, 0, 0);
    auto* centro = new QWidget(dentro);
    centro->setMaximumWidth(anchoMaximo);
    centro->setLayout(columna);
    h->addStretch(0);
    h->addWidget(centro, 1);
    h->addStretch(0);
    area->setWidget(dentro);
    // Must follow `setWidget`, which turns background filling on for the widget it receives; the
    // form's own background then shows through.
    area->viewport()->setAutoFillBackground(false);
    dentro->setAutoFillBackground(false);
    return area;
}

QToolButton* botonDeIcono(IconoDeContenido icono, const QString& etiqueta, QWidget* parent) {
    auto* b = new QToolButton(parent);
    b->setIcon(iconoDeContenido(icono, TolvanColorsX::colors(parent).textoSecundario));
    b->setIconSize(QSize(22, 22));
    b->setAutoRaise(true);
    // The area to press is twice as wide as the 22 pixel icon.
    b->setMinimumSize(44, 44);
    b->setAccessibleName(etiqueta);
    return b;
}

BotonFlotante::BotonFlotante(IconoDeContenido icono, QWidget* parent) : QToolButton(parent), icono_(icono) {
    setFixedSize(56, 56);
    setCursor(Qt::PointingHandCursor);
}

void BotonFlotante::paintEvent(QPaintEvent*) {
    const TolvanColors c = TolvanColorsX::colors(this);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The inset of 2 leaves room for what is drawn around the box: the focus ring runs 1 pixel
    // outside it with a pen of 2, so it ends exactly at the widget's edge, and the shadow reaches
    // 1.5 below.
    const QRectF caja = QRectF(rect()).adjusted(2, 2, -2, -2);
    // Drawn before the box, which covers all but the shadow's lower rim. A disabled button looks
    // flat.
    if (isEnabled()) {
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0, 0, 0, 40));
        p.drawRoundedRect(caja.translated(0, 1.5), 16, 16);
    }
    p.setPen(Qt::NoPen);
    p.setBrush(isEnabled() ? c.acento : c.superficieAlta);
    p.drawRoundedRect(caja, 16, 16);
    if (hasFocus()) {
        p.setPen(QPen(c.texto, 2));
        p.setBrush(Qt::NoBrush);
        p.drawRoundedRect(caja.adjusted(-1, -1, 1, 1), 17, 17);
    }
    const QRectF icono(caja.center() - QPointF(12, 12), QSizeF(24, 24));
    pintarIconoDeContenido(p, icono_, icono, isEnabled() ? c.sobreAcento : c.textoSecundario);
}

QToolButton* botonFlotante(IconoDeContenido icono, const QString& clave, QWidget* parent) {
    auto* b = new BotonFlotante(icono, parent);
    b->setObjectName(clave);
    b->raise();
    return b;
}

// In an area of 400 by 600, a button of 56 goes to (328, 528). It is raised again so that siblings
// created later don't cover it.
void colocarBotonFlotante(QWidget* boton, QWidget* dentro) {
    boton->move(dentro->width() - boton->width() - 16, dentro->height() - boton->height() - 16);
    boton->raise();
}

CapaModal* abrirFormulario(QWidget* contexto, const QString& clave, const CapaModal::Constructor& formulario) {
    // The area the layer covers: the window's, under the frame's caption strip.
    const QWidget* ventana = CapaModal::anfitrion(contexto);
    CapaModal::Opciones o;
    // A window exactly 900 wide still gets the sheet.
    const bool dialogo = ventana->width() > 900;
    o.forma = dialogo ? CapaModal::Forma::dialogo : CapaModal::Forma::hoja;
    o.ancho = 640;
    o.radio = 16;
    o.altoCompleto = true;
    o.asa = !dialogo;
    o.clave = clave;
    o.fondo = TolvanColorsX::colors(contexto).fondo;
    return CapaModal::abrir(contexto, o, [formulario, dialogo, ventana](QWidget* tarjeta) {
        // The height is taken once, when the form is built. A dialog in a window 700 high gets
        // 636, and from 824 up it stays at 760; a sheet in a window 800 high gets 760.
        QWidget* f = formulario(tarjeta);
        // A dialog takes most of the window's height, a sheet all of it.
        f->setMinimumHeight(dialogo ? std::min(760, ventana->height() - 64) : ventana->height() - 40);
        return f;
    });
}

}  // namespace tolvan
