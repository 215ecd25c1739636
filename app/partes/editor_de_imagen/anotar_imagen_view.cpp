/*
 * The view shows an image under a layer of marks and leaves the marks, the tool, the colour and
 * the undo history to EditorDeMarcas. Buttons, keys and mouse gestures are passed to the editor,
 * and refrescar then derives the whole interface from its state again. That refresh runs ubicar,
 * which fits the canvas and tells the editor its size, and asks for a repaint. Mouse positions are
 * turned from view to canvas coordinates on the way in, and painting shifts the origin the same
 * way. The image is not altered: finishing emits the list of marks.
 */
#include "partes/editor_de_imagen/anotar_imagen_view.h"

#include "core/ui/iconos/icono.h"
#include "core/ui/menus/capa_modal.h"
#include "core/ui/theme/tolvan_colors.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include <cmath>

namespace tolvan {
namespace {

// Indexed by the value of HerramientaMarca, so the order must match it and a new tool needs its
// entry here. The two figure tools share one hint.
const char* const kPistas[] = {
    "Arrastrá para dibujar.",
    "Arrastrá para dibujar la figura. Agarrala del borde para moverla, o de una esquina para agrandarla.",
    "Arrastrá para dibujar la figura. Agarrala del borde para moverla, o de una esquina para agrandarla.",
    "Tocá donde va el texto. Tocá un texto para editarlo.",
};

// The tools' icons, in the order of HerramientaMarca.
const NombreDeIcono kIconosDeHerramienta[] = {"edit", "check_box_outline_blank", "radio_button_unchecked",
                                              "text_fields"};

QToolButton* botonDeBarra(QWidget* parent, const QString& ayuda, const char* clave) {
    auto* b = new QToolButton(parent);
    b->setIconSize(QSize(22, 22));
    b->setToolTip(ayuda);
    b->setAccessibleName(ayuda);
    b->setObjectName(QString::fromLatin1(clave));
    b->setFixedSize(44, 44);
    // The bar takes no focus, so the view keeps it and its key handling goes on working after a
    // click.
    b->setFocusPolicy(Qt::NoFocus);
    return b;
}

// The bar sits on the dark backdrop of the editor: white icons, or on-accent on the chosen tool.
void vestir(QToolButton* b, NombreDeIcono nombre, bool elegido, const QPalette& paleta) {
    b->setIcon(icono(nombre, elegido ? paleta.color(QPalette::HighlightedText) : QColor(Qt::white)));
    b->setStyleSheet(
        elegido ? QStringLiteral("QToolButton { background: %1; color: %2; border: none; border-radius: 22px;"
                                 " font-size: 18px; }")
                      .arg(paleta.color(QPalette::Highlight).name(), paleta.color(QPalette::HighlightedText).name())
                : QStringLiteral("QToolButton { background: rgba(255,255,255,20); color: white; border: none;"
                                 " border-radius: 22px; font-size: 18px; }"
                                 "QToolButton:disabled { color: rgba(255,255,255,77); }"));
}

}  // namespace

// The order is that of the swatches, and the first colour is the one the editor starts with.
// ubicar counts on eight entries when it chooses between one row of eight and two of four.
std::vector<QColor> AnotarImagenView::_paleta(const QWidget* widget) {
    const TolvanColors c = TolvanColorsX::colors(widget);
    return {c.rojo, c.amarillo, c.verde, c.azul, c.magenta, c.naranja, QColor(Qt::white), QColor(Qt::black)};
}

// The proportions of the canvas come from the size given, not from the decoded image. Bytes that
// do not decode leave a null image, and the canvas then shows the marks alone.
AnotarImagenView::AnotarImagenView(QByteArray bytes, QSizeF tamano, QWidget* parent)
    : QWidget(parent), imagen_(QImage::fromData(bytes)), tamano_(tamano), paleta_(_paleta(parent)) {
    setObjectName(QStringLiteral("marca"));
    setFocusPolicy(Qt::StrongFocus);
    editor_ = std::make_unique<EditorDeMarcas>(paleta_.front());
    // The editor asks for text through this callback and gets the answer later, when the dialog
    // closes, so it must not expect one on return.
    editor_->setPedirTexto([this](const QString& inicial, std::function<void(std::optional<QString>)> responder) {
        pedirTexto(inicial, std::move(responder));
    });
    // Needs the editor in place, because it ends in refrescar, which reads the editor's state.
    armar();
}

AnotarImagenView::~AnotarImagenView() = default;

void AnotarImagenView::armar() {
    cancelar_ = botonDeBarra(this, QStringLiteral("Cancelar"), "marca-cancelar");
    connect(cancelar_, &QToolButton::clicked, this, &AnotarImagenView::alCancelar);
    // The position in this list is cast to HerramientaMarca on a click, and also picks the icon
    // and the hint, so the orders must agree.
    const std::pair<const char*, const char*> herramientas[] = {{"Lápiz", "marca-lapiz"},
                                                                {"Rectángulo", "marca-rectangulo"},
                                                                {"Círculo", "marca-circulo"},
                                                                {"Texto", "marca-texto"}};
    for (int i = 0; i < 4; ++i) {
        auto* b = botonDeBarra(this, QString::fromUtf8(herramientas[i].first), herramientas[i].second);
        connect(b, &QToolButton::clicked, this, [this, i] {
            editor_->setHerramienta(static_cast<HerramientaMarca>(i));
            refrescar();
        });
        herramientas_.push_back(b);
    }
    deshacer_ = botonDeBarra(this, QStringLiteral("Deshacer"), "marca-deshacer");
    connect(deshacer_, &QToolButton::clicked, this, [this] {
        editor_->_deshacer();
        refrescar();
    });
    rehacer_ = botonDeBarra(this, QStringLiteral("Rehacer"), "marca-rehacer");
    connect(rehacer_, &QToolButton::clicked, this, [this] {
        editor_->_rehacerUltimo();
        refrescar();
    });
    listo_ = new QPushButton(this);
    listo_->setObjectName(QStringLiteral("marca-listo"));
    listo_->setToolTip(QStringLiteral("Guardar edición"));
    listo_->setFocusPolicy(Qt::NoFocus);
    listo_->setProperty("estilo", QStringLiteral("relleno"));
    listo_->setIcon(icono("check", RanuraDeColor::sobreAcento, listo_));
    listo_->setIconSize(QSize(20, 20));
    connect(listo_, &QPushButton::clicked, this, [this] { Q_EMIT alListo(editor_->marcas()); });
    for (size_t i = 0; i < paleta_.size(); ++i) {
        auto* muestra = new QToolButton(this);
        muestra->setObjectName(QStringLiteral("marca-color-%1").arg(i));
        muestra->setAccessibleName(QStringLiteral("Color %1").arg(i + 1));
        muestra->setFixedSize(30, 30);
        muestra->setFocusPolicy(Qt::NoFocus);
        connect(muestra, &QToolButton::clicked, this, [this, i] {
            editor_->_elegirColor(paleta_[i]);
            refrescar();
        });
        colores_.push_back(muestra);
    }
    pista_ = new QLabel(this);
    pista_->setAlignment(Qt::AlignCenter);
    pista_->setWordWrap(true);
    pista_->setStyleSheet(QStringLiteral("color: rgba(255,255,255,166); font-size: 12.5px; background: transparent;"));
    // Comes last: refrescar and the layout it runs touch all the widgets made above.
    refrescar();
}

// Must follow whatever changes the editor, since the buttons, the hint and the canvas do not watch
// it by themselves.
void AnotarImagenView::refrescar() {
    for (size_t i = 0; i < herramientas_.size(); ++i) {
        vestir(herramientas_[i], kIconosDeHerramienta[i],
               static_cast<int>(editor_->herramienta()) == static_cast<int>(i), palette());
    }
    vestir(cancelar_, "close", false, palette());
    vestir(deshacer_, "undo", false, palette());
    vestir(rehacer_, "redo", false, palette());
    deshacer_->setEnabled(editor_->puedeDeshacer());
    rehacer_->setEnabled(editor_->puedeRehacer());
    const QColor acento = palette().color(QPalette::Highlight);
    for (size_t i = 0; i < colores_.size(); ++i) {
        // Compared by value: a current colour that is not in the palette leaves no swatch marked.
        const bool actual = paleta_[i] == editor_->colorActual();
        colores_[i]->setStyleSheet(
            QStringLiteral("QToolButton { background: %1; border-radius: 15px; border: %2; }")
                .arg(paleta_[i].name(), actual ? QStringLiteral("3px solid %1").arg(acento.name())
                                               : QStringLiteral("1.5px solid rgba(255,255,255,102)")));
        // Tells assistive technologies what the thicker ring shows.
        colores_[i]->setAccessibleDescription(actual ? QStringLiteral("elegido") : QString());
    }
    pista_->setText(QString::fromUtf8(kPistas[static_cast<int>(editor_->herramienta())]));
    ubicar();
    update();
}

// Lays out the bar (one row from 480 px, two below), the canvas, the palette and the hint.
void AnotarImagenView::ubicar() {
    unaFila_ = width() >= kBarraDeUnaFila;
    // In one row the button is a 44 px icon. In two rows it carries its word and takes a quarter
    // of the width, but at least 60 px: a view 400 px wide gives 100, one of 200 gives 60.
    listo_->setText(unaFila_ ? QString() : QStringLiteral("Guardar"));
    listo_->setFixedSize(unaFila_ ? QSize(44, 44) : QSize(std::min(120, std::max(60, width() / 4)), 44));
    int y = 12;
    cancelar_->move(12, y);
    listo_->move(width() - 12 - listo_->width(), y);
    const int herramientasAncho = 4 * 44 + 3 * 4;
    if (unaFila_) {
        // The four tools take 188 px, then 16 of gap, undo, 4 and redo: 296 in all. At a width of
        // 800 the tools start at 252, 300, 348 and 396, undo at 456 and redo at 504, which leaves
        // 252 px at the right as well.
        const int grupo = herramientasAncho + 16 + 44 + 4 + 44;
        int x = (width() - grupo) / 2;
        for (auto* b : herramientas_) b->move(x, y), x += 48;
        // The loop has already stepped 4 px past the last tool, so 12 more make the gap of 16.
        x += 12;
        deshacer_->move(x, y);
        rehacer_->move(x + 48, y);
        y += 44 + 12;
    } else {
        // Placed leftwards from the finish button, whose size and position must therefore be set
        // before. At a width of 400 that button starts at 288, redo at 236 and undo at 188.
        rehacer_->move(listo_->x() - 8 - 44, y);
        deshacer_->move(rehacer_->x() - 48, y);
        y += 44 + 8;
        int x = (width() - herramientasAncho) / 2;
        for (auto* b : herramientas_) b->move(x, y), x += 48;
        y += 44 + 12;
    }
    // Each swatch takes 38 px, 30 and a gap of 8, so one row needs a width of 304; below that
    // there are two rows of four.
    const int filasDePaleta = width() >= 8 * 38 ? 1 : 2;
    const int altoPaleta = filasDePaleta * 30 + (filasDePaleta - 1) * 8;
    // Reserves the palette, 12 px above it, and the 40 px hint with 4 px above and below: 90 px in
    // all with a single row.
    const int abajo = altoPaleta + 12 + 40 + 8;
    const QRectF area(12, y, width() - 24, std::max(0, height() - y - abajo));
    // With an empty size or no room left the previous canvas stays. If there has been none,
    // painting stops at the black background and presses are ignored.
    if (tamano_.width() > 0 && tamano_.height() > 0 && !area.isEmpty()) {
        // The smaller ratio keeps the whole image in view. In an 800x600 view the area is 776x442;
        // an image of 1600x900 is scaled by 0.485 to 776x436.5 and centred.
        const double s = std::min(area.width() / tamano_.width(), area.height() / tamano_.height());
        const QSizeF lienzo = tamano_ * s;
        lienzo_ = QRectF(area.center() - QPointF(lienzo.width() / 2, lienzo.height() / 2), lienzo);
        // The editor gets only the size, as its coordinates start at the canvas's own corner.
        editor_->setLienzo(lienzo);
    }
    const int porFila = filasDePaleta == 1 ? 8 : 4;
    const int anchoPaleta = porFila * 30 + (porFila - 1) * 8;
    const int yPaleta = static_cast<int>(area.bottom()) + 12;
    for (size_t i = 0; i < colores_.size(); ++i) {
        // In a view 300 px wide the rows hold four and start at x 78, so swatch 5 falls in the
        // second row and second column, at x 116.
        const int fila = static_cast<int>(i) / porFila;
        const int columna = static_cast<int>(i) % porFila;
        colores_[i]->move((width() - anchoPaleta) / 2 + columna * 38, yPaleta + fila * 38);
    }
    pista_->setGeometry(16, yPaleta + altoPaleta + 4, width() - 32, 40);
}

void AnotarImagenView::resizeEvent(QResizeEvent*) { ubicar(); }

void AnotarImagenView::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), Qt::black);
    if (lienzo_.isEmpty()) return;
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.drawImage(lienzo_, imagen_);
    // Cuts marks that reach past the image. It is set before the origin moves, because the
    // rectangle is in view coordinates; the marks after it are in canvas coordinates.
    p.setClipRect(lienzo_);
    p.translate(lienzo_.topLeft());
    const auto& marcas = editor_->marcas();
    pintarAnotaciones(p, lienzo_.size(), marcas);
    // While a new mark is being drawn, the selection frame stays hidden.
    const auto elegida = editor_->gesto() == EditorDeMarcas::Gesto::creando ? std::nullopt : editor_->elegida();
    // The index is checked against the list, so one that no longer matches a mark draws no frame.
    if (!elegida || *elegida >= marcas.size()) return;
    const QColor acento = palette().color(QPalette::Highlight);
    const QRectF r = limitesEnPantalla(marcas[*elegida], lienzo_.size());
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(acento, 1.5));
    p.setBrush(Qt::NoBrush);
    // The frame stands 6 px outside the mark's bounds, while the handles below are centred on the
    // corners of the bounds themselves.
    p.drawRect(r.adjusted(-6, -6, 6, 6));
    // Marks that are not figures get the frame without corner handles.
    if (!marcas[*elegida].comoFigura()) return;
    for (QPointF esquina : {r.topLeft(), r.topRight(), r.bottomLeft(), r.bottomRight()}) {
        p.setPen(QPen(Qt::white, 2));
        p.setBrush(acento);
        p.drawEllipse(esquina, 7, 7);
    }
}

void AnotarImagenView::keyPressEvent(QKeyEvent* evento) {
    // Keys the editor does not use go on to the base class, so that a parent can still receive
    // them.
    if (editor_->_teclas(*evento)) {
        refrescar();
        return;
    }
    QWidget::keyPressEvent(evento);
}

// The editor hears nothing yet: whether this is a tap or a drag is known only after a movement or
// the release.
void AnotarImagenView::mousePressEvent(QMouseEvent* evento) {
    if (!lienzo_.contains(evento->position()) || evento->button() != Qt::LeftButton) return;
    apretado_ = true;
    arrastrando_ = false;
    presion_ = evento->position();
}

void AnotarImagenView::mouseMoveEvent(QMouseEvent* evento) {
    if (!apretado_) return;
    const QPointF enLienzo = evento->position() - lienzo_.topLeft();
    if (!arrastrando_) {
        // Small tremors still count as a tap. With a drag distance of 10, moving 4 px across and 3
        // down adds up to 7 and is ignored.
        if ((evento->position() - presion_).manhattanLength() < QApplication::startDragDistance()) return;
        arrastrando_ = true;
        // The gesture starts where the button went down, not where the threshold was passed, so
        // the beginning of a stroke is not lost. The same event then moves it to the current
        // point.
        editor_->_alEmpezar(presion_ - lienzo_.topLeft());
    }
    editor_->_alMover(enLienzo);
    refrescar();
}

void AnotarImagenView::mouseReleaseEvent(QMouseEvent* evento) {
    if (!apretado_) return;
    apretado_ = false;
    // A gesture begun with _alEmpezar is closed here; a press that never became a drag is handed
    // over as a tap.
    if (arrastrando_) {
        editor_->_alTerminar();
    } else {
        editor_->_alTocar(evento->position() - lienzo_.topLeft());
    }
    arrastrando_ = false;
    refrescar();
}

// The text dialog: "Agregar texto" or "Editar texto", a one-line field of at most 200
// characters, "Cancelar" and "Listo".
void AnotarImagenView::pedirTexto(const QString& inicial, std::function<void(std::optional<QString>)> responder) {
    // The answer function comes from the editor, which this view owns, so it must not be called
    // once the view is gone.
    QPointer<AnotarImagenView> yo(this);
    CapaModal::Opciones opciones;
    opciones.clave = QStringLiteral("marca-texto-dialogo");
    CapaModal* capa = CapaModal::abrir(this, opciones, [inicial](QWidget* tarjeta) -> QWidget* {
        auto* contenido = new QWidget(tarjeta);
        auto* columna = new QVBoxLayout(contenido);
        columna->setContentsMargins(24, 20, 24, 16);
        auto* titulo =
            new QLabel(inicial.isEmpty() ? QStringLiteral("Agregar texto") : QStringLiteral("Editar texto"), contenido);
        titulo->setProperty("estilo", QStringLiteral("titulo"));
        columna->addWidget(titulo);
        auto* campo = new QLineEdit(inicial, contenido);
        campo->setObjectName(QStringLiteral("marca-texto-campo"));
        campo->setPlaceholderText(QStringLiteral("Escribí acá"));
        campo->setMaxLength(200);
        columna->addWidget(campo);
        auto* fila = new QHBoxLayout();
        fila->addStretch();
        auto* cancelar = new QPushButton(QStringLiteral("Cancelar"), contenido);
        cancelar->setProperty("estilo", QStringLiteral("texto"));
        auto* listo = new QPushButton(QStringLiteral("Listo"), contenido);
        listo->setObjectName(QStringLiteral("marca-texto-listo"));
        listo->setProperty("estilo", QStringLiteral("relleno"));
        fila->addWidget(cancelar);
        fila->addWidget(listo);
        columna->addLayout(fila);
        QObject::connect(cancelar, &QPushButton::clicked, contenido, [contenido] {
            // The layer is looked up from the content, because the buttons are wired while abrir
            // is still running and has not returned it.
            if (auto* c = CapaModal::de(contenido)) c->cerrar();
        });
        auto aceptar = [contenido, campo] {
            if (auto* c = CapaModal::de(contenido)) c->cerrar(campo->text());
        };
        QObject::connect(listo, &QPushButton::clicked, contenido, aceptar);
        QObject::connect(campo, &QLineEdit::returnPressed, contenido, aceptar);
        campo->setFocus();
        return contenido;
    });
    // With no layer there will be no closing signal, so the request is answered at once with no
    // text.
    if (!capa) {
        responder(std::nullopt);
        return;
    }
    connect(capa, &CapaModal::cerrada, this, [yo, responder](const QVariant& valor) {
        if (!yo) return;
        // An invalid value means no text was accepted. Accepting an empty field gives a valid
        // empty string, which reaches the editor as empty text and not as a cancellation.
        responder(valor.isValid() ? std::optional<QString>(valor.toString()) : std::nullopt);
        // The refresh made by the gesture that opened the dialog came before this answer, so
        // another is needed to show its effect.
        yo->refrescar();
        // The dialog's field had taken the focus; without it the view would receive no keys.
        yo->setFocus();
    });
}

}  // namespace tolvan
