/*
 * Builds the card of one history entry and runs its in-place edit, its save and its deletion. The
 * state is entrada_, puedeEditar_, edicion_ and guardando_; construir() replaces the whole widget
 * tree from it, so a change of state shows only after that call. While edicion_ holds a value the
 * card is in edit mode, and cuerpo() puts an edit field where the text was. guardar() and borrar()
 * are coroutines that wait on the host's AccionesDelHistorial, and the card may be gone when they
 * resume. The painted helper widgets serve the header, the box and the attachments.
 */
#include "features/workspace/presentation/widgets/seguimiento/tarjeta_de_trabajo.h"

#include "core/media/guardar_medio.h"
#include "core/media/icono_de_descarga.h"
#include "core/media/tipos_de_archivo.h"
#include "core/ui/controles/placa_redondeada.h"
#include "core/ui/dialogos/preguntar_si_descartar.h"
#include "core/ui/etiquetas/etiquetas_de_tiempo.h"
#include "core/ui/iconos/icono.h"
#include "core/ui/theme/tolvan_colors.h"
#include "features/workspace/presentation/viewmodels/tarea/textos_del_trabajo.h"
#include "features/workspace/presentation/widgets/contenido/tarjeta_de_documento.h"
#include "features/workspace/presentation/widgets/dialogs/image_viewer_dialog.h"
#include "features/workspace/presentation/widgets/info/piezas_de_info.h"
#include "features/workspace/presentation/widgets/mensaje_a_tarea/opciones_de_hito.h"
#include "features/workspace/presentation/widgets/seguimiento/historial_de_trabajo.h"
#include "features/workspace/presentation/widgets/seguimiento/texto_pintado.h"
#include "features/workspace/presentation/widgets/tableros/imagen_de_adjunto.h"

#include <QCoreApplication>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QResizeEvent>
#include <QScrollArea>
#include <QTextCursor>
#include <QTextDocument>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <functional>

namespace tolvan {

namespace {

constexpr int kLado = HistorialDeTrabajo::kLadoDeMiniatura;

// The edit field is as tall as its text wrapped at its width, from 2 to 10 lines.
class CampoDeEdicion : public QPlainTextEdit {
public:
    explicit CampoDeEdicion(QWidget* parent) : QPlainTextEdit(parent) {
        // Connected here, so it runs before any textChanged handler added from outside, and
        // setPlainText() refits the height too.
        connect(this, &QPlainTextEdit::textChanged, this, &CampoDeEdicion::ajustarAlto);
    }
    // Measures the text in a rectangle of practically unlimited height, then rounds up to whole
    // lines. With a line spacing of 16, a measured height of 40 gives (40 + 15) / 16 = 3 lines, so
    // 52 px; a single line is raised to 2 lines, 36 px.
    void ajustarAlto() {
        const QFontMetrics fm = fontMetrics();
        // The viewport can be narrower than this before the first layout; the wrap width must stay
        // at least 1.
        const int ancho = std::max(1, viewport()->width() - 2);
        QString texto = toPlainText();
        // A last empty line counts.
        if (texto.isEmpty() || texto.endsWith(QLatin1Char('\n'))) texto += QLatin1Char(' ');
        const int alto = fm.boundingRect(QRect(0, 0, ancho, 1 << 20), Qt::TextWordWrap, texto).height();
        const int lineas = std::clamp((alto + fm.lineSpacing() - 1) / fm.lineSpacing(), 2, 10);
        const int fijo = lineas * fm.lineSpacing() + 4;
        // Setting an equal height again would only ask the layouts around the field for needless
        // work.
        if (minimumHeight() != fijo || maximumHeight() != fijo) setFixedHeight(fijo);
    }

protected:
    void resizeEvent(QResizeEvent* event) override {
        QPlainTextEdit::resizeEvent(event);
        // Only a new width changes the wrapping. Answering height changes as well would make
        // setFixedHeight() above call back into this method.
        if (event->oldSize().width() != width()) ajustarAlto();
    }
};

// Once the card has laid out its edit mode, the page scrolls so that the field and its
// buttons are in view. The new height reaches the rows and pages around the card over a few
// turns (their layouts run on posted requests), so the check is made again as they settle,
// while the field still has the keyboard.
void mostrarEdicionEntera(QPlainTextEdit* campo) {
    // The field can be destroyed by a rebuild of the card between two of the checks, so the lambda
    // holds it weakly.
    QPointer<QPlainTextEdit> vigilado(campo);
    const auto asegurar = [vigilado] {
        if (!vigilado || !vigilado->hasFocus()) return;
        // Each round can post new layout requests to the widgets further out, so one round would
        // settle only the innermost ones. Delivering them may run foreign code, hence the second
        // look at the pointer afterwards.
        for (int i = 0; i < 6; ++i) QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        if (!vigilado) return;
        QWidget* edicion = vigilado->parentWidget();
        // Climbs to the nearest scroll area and asks it to show the field's parent, which also
        // holds the buttons, with 24 px to spare above and below. Scroll areas further out are
        // left as they are.
        for (QWidget* w = edicion->parentWidget(); w; w = w->parentWidget()) {
            if (auto* area = qobject_cast<QScrollArea*>(w)) {
                area->ensureWidgetVisible(edicion, 0, 24);
                return;
            }
        }
    };
    // The field is the context object of the timers, so a timer still pending when the field dies
    // never fires.
    for (const int ms : {0, 60, 200}) QTimer::singleShot(ms, campo, asegurar);
}

// An image of the entry: 88 px, rounded, opening the viewer when tapped.
class MiniaturaDeEntrada : public ImagenDeAdjunto {
public:
    MiniaturaDeEntrada(const AdjuntoDeEntrada& a, std::function<void()> alTocar, QWidget* parent)
        : ImagenDeAdjunto(parent), alTocar_(std::move(alTocar)) {
        setObjectName(QStringLiteral("entrada-imagen-") + a.id);
        setAccessibleName(QStringLiteral("Ver ") + a.name);
        // The size is fixed to the same square that mostrar() is given below, so the picture and
        // its widget agree.
        setFixedSize(kLado, kLado);
        setCursor(Qt::PointingHandCursor);
        setFocusPolicy(Qt::StrongFocus);
        AdjuntoDeImagen imagen;
        imagen.id = a.id;
        imagen.mediaUrl = a.mediaUrl;
        mostrar(imagen, QSizeF(kLado, kLado));
    }

protected:
    // The plate is painted first and stays visible alone while there is neither an image nor a
    // failure to show.
    void paintEvent(QPaintEvent*) override {
        const TolvanColors c = TolvanColorsX::colors(this);
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(c.superficieAlta);
        p.drawRoundedRect(QRectF(rect()), 12, 12);
        if (!imagen().isNull())
            pintarCubriendo(p, imagen(), QRectF(rect()), 12);
        else if (rota())
            pintarImagenRota(p, QRectF(rect()), c.textoSecundario);
    }
    void mouseReleaseEvent(QMouseEvent* event) override {
        // A release outside the square does nothing, so a press can be abandoned by dragging away.
        if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) alTocar_();
    }
    void keyPressEvent(QKeyEvent* event) override {
        if (event->key() == Qt::Key_Space || event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
            alTocar_();
            return;
        }
        // Other keys go on to the base class; swallowing them would stop them from reaching the
        // parents.
        ImagenDeAdjunto::keyPressEvent(event);
    }

private:
    std::function<void()> alTocar_;
};

// A box with rounded corners, painted (a style sheet per card costs more than the card): the
// entry's outlined box, or a file's filled plate.
class PlacaPintada : public QWidget {
public:
    PlacaPintada(double radio, bool relleno, QWidget* parent) : QWidget(parent), radio_(radio), relleno_(relleno) {}

protected:
    // Takes a shortcut when the region to repaint lies between the rounded corners. With a radius
    // of 12 the corner band is 13 px, so in a box 200 px high a region within rows 13 to 186 is
    // painted with plain rectangles.
    void paintEvent(QPaintEvent* event) override {
        const TolvanColors c = TolvanColorsX::colors(this);
        QPainter p(this);
        const QColor borde = relleno_ ? c.superficieAlta : c.divisor;
        const QRect region = event->rect();
        const int esquina = int(std::ceil(radio_)) + 1;
        if (region.top() >= esquina && region.bottom() < height() - esquina) {
            // A band of a scroll between the corners: the fill and the two straight sides,
            // without stroking the whole outline again.
            if (relleno_) p.fillRect(region, c.superficieAlta);
            // These rectangles may lie outside the region's columns; the painter's clip then drops
            // them.
            p.fillRect(QRect(0, region.top(), 1, region.height()), borde);
            p.fillRect(QRect(width() - 1, region.top(), 1, region.height()), borde);
            return;
        }
        pintarPlacaRedondeada(p, rect().adjusted(0, 0, -1, -1), borde, relleno_ ? QBrush(c.superficieAlta) : QBrush(),
                              radio_);
    }

private:
    double radio_;
    bool relleno_;
};

// The author's name on one line, cut with an ellipsis when the header is short of room.
class NombreRecortado : public QLabel {
public:
    NombreRecortado(const QString& texto, QWidget* parent) : QLabel(texto, parent) {
        // QLabel's own minimum would be the full width of the name; the small minimum below lets
        // the header's layout squeeze this label instead of growing the card.
        setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    }
    QSize minimumSizeHint() const override { return {24, QLabel::minimumSizeHint().height()}; }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setPen(palette().color(QPalette::WindowText));
        // Elided against the current width at each paint, so text() keeps the full name whatever
        // is cut on screen.
        p.drawText(rect(), Qt::AlignLeft | Qt::AlignVCenter, fontMetrics().elidedText(text(), Qt::ElideRight, width()));
    }
};

// The small accent chip "Trabajo", painted: a style sheet drops its rounding (square
// corners) once the radius reaches half its height, as it does with some themes' fonts.
class ChipDeTrabajo : public QLabel {
public:
    explicit ChipDeTrabajo(QWidget* parent) : QLabel(QStringLiteral("Trabajo"), parent) {
        setObjectName(QStringLiteral("entrada-chip"));
        QFont f = font();
        // The font must be set before the layout asks for a size, since sizeHint() measures the
        // text with it.
        f.setPixelSize(11);
        f.setWeight(QFont::DemiBold);
        setFont(f);
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    }
    QSize sizeHint() const override {
        // Leaves 8 px on each side of the text and 2 px above and below, because the text is drawn
        // centred.
        return {fontMetrics().horizontalAdvance(text()) + 16, fontMetrics().height() + 4};
    }
    // Same as the hint, so that a narrow header shortens the author's name and not the chip.
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent*) override {
        const TolvanColors c = TolvanColorsX::colors(this);
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QColor tinte = c.acento;
        tinte.setAlphaF(0.14f);
        p.setPen(Qt::NoPen);
        p.setBrush(tinte);
        const QRectF caja(rect());
        // The radius never exceeds half the height: a chip 14 px high gets 7, one 20 px high gets
        // 8.
        const double radio = std::min(8.0, caja.height() / 2);
        p.drawRoundedRect(caja, radio, radio);
        p.setPen(c.legible(c.acento));
        p.drawText(rect(), Qt::AlignCenter, text());
    }
};

// `_BotonDescargar`: follows the save state of the file's address; disabled while saving.
QToolButton* botonDescargar(const QString& url, const QString& nombre, QWidget* parent) {
    auto* b = new QToolButton(parent);
    b->setObjectName(QStringLiteral("entrada-descargar"));
    b->setAutoRaise(true);
    b->setFixedSize(36, 36);
    b->setCursor(Qt::PointingHandCursor);
    const TolvanColors c = TolvanColorsX::colors(parent);
    auto* dibujo = new IconoDeDescarga(url, 18, c.acento, c.exito, b);
    // The drawing covers part of the button, and without this it would take the clicks meant for
    // it.
    dibujo->setAttribute(Qt::WA_TransparentForMouseEvents);
    // Centres the drawing in the 36 px square; one 18 px wide would start at 9.
    dibujo->move((36 - dibujo->sizeHint().width()) / 2, (36 - dibujo->sizeHint().height()) / 2);
    const auto seguir = [b](const EstadoDeDescarga& e) {
        const bool bajando = e.fase == FaseDeDescarga::bajando;
        b->setEnabled(!bajando);
        b->setToolTip(bajando ? QStringLiteral("Descargando…") : QStringLiteral("Descargar"));
        b->setAccessibleName(b->toolTip());
    };
    ValorObservable<EstadoDeDescarga>& estado = Descargas::de(url);
    // The current state is applied before listening for changes, so a card rebuilt in the middle
    // of a download starts with its button disabled.
    seguir(estado.valor());
    estado.alCambiar(b, seguir);
    QObject::connect(b, &QToolButton::clicked, b, [b, url, nombre] { guardarMedio(b, nombre, url); });
    return b;
}

// Changes the label it is given and returns that same label, so the call can wrap the label's
// creation.
QLabel* cursiva(QLabel* l) {
    QFont f = l->font();
    f.setItalic(true);
    l->setFont(f);
    return l;
}

}  // namespace

TarjetaDeTrabajo::TarjetaDeTrabajo(EntradaDeHistorial entrada, bool puedeEditar, AccionesDelHistorial& acciones,
                                   QWidget* parent)
    : QWidget(parent), entrada_(std::move(entrada)), puedeEditar_(puedeEditar), acciones_(acciones) {
    setObjectName(QStringLiteral("tarjeta-de-trabajo"));
    columna_ = new QVBoxLayout(this);
    columna_->setContentsMargins(0, 0, 0, 0);
    // Runs last, because construir() adds its content to columna_ and reads the members set above.
    construir();
}

// Compares the short fields first and the attachments last. A field that the card comes to show
// must be added here too, or a change in it would not reach the screen through ponerEntrada().
bool TarjetaDeTrabajo::seVeIgual(const EntradaDeHistorial& a, const EntradaDeHistorial& b) {
    const auto mismosAdjuntos = [&] {
        // The sizes must match before b is indexed with a's positions. The same attachments in
        // another order count as a difference, since the card shows them in order.
        if (a.adjuntos.size() != b.adjuntos.size()) return false;
        for (std::size_t i = 0; i < a.adjuntos.size(); ++i) {
            const AdjuntoDeEntrada& x = a.adjuntos[i];
            const AdjuntoDeEntrada& y = b.adjuntos[i];
            if (x.id != y.id || x.mediaUrl != y.mediaUrl || x.name != y.name || x.type != y.type || x.size != y.size)
                return false;
        }
        return true;
    };
    return a.id == b.id && a.kind == b.kind && a.userId == b.userId && a.userName == b.userName && a.text == b.text &&
           a.details == b.details && a.createdAt == b.createdAt && a.editedAt == b.editedAt && a.time == b.time &&
           mismosAdjuntos();
}

void TarjetaDeTrabajo::ponerEntrada(EntradaDeHistorial entrada, bool puedeEditar) {
    // A rebuild destroys the controls, an open options menu among them, so a copy that shows the
    // same must leave them alone.
    if (puedeEditar == puedeEditar_ && seVeIgual(entrada, entrada_)) return;
    // The rebuild fills the new field from edicion_, so it takes what is typed first. Outside edit
    // mode campo_ is null and edicion_ stays empty, which keeps this line from starting an edit.
    if (campo_) edicion_ = campo_->toPlainText();
    entrada_ = std::move(entrada);
    puedeEditar_ = puedeEditar;
    construir();
}

// Replaces the whole content with one made from the current state. Afterwards campo_ points to the
// new field in edit mode and is null otherwise.
void TarjetaDeTrabajo::construir() {
    // The field being edited keeps its cursor and the keyboard across the rebuild.
    const bool conFoco = campo_ && campo_->hasFocus();
    // Both values are read before the old content is hidden, as hiding takes the keyboard away,
    // and before cuerpo() points campo_ at another field. Only the cursor's position is kept, not
    // a selection.
    const int cursor = campo_ ? campo_->textCursor().position() : -1;
    if (contenido_) {
        // Later: the control that asked for the rebuild may be inside it.
        columna_->removeWidget(contenido_);
        contenido_->hide();
        // Detached at once, so that a search by object name under the card cannot find the old
        // controls while they wait to be deleted.
        contenido_->setParent(nullptr);
        contenido_->deleteLater();
    }
    contenido_ = new QWidget(this);
    auto* v = new QVBoxLayout(contenido_);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(8);
    v->addWidget(cabecera(contenido_));
    v->addWidget(cuerpo(contenido_));
    columna_->addWidget(contenido_);
    if (campo_ && cursor >= 0) {
        QTextCursor c = campo_->textCursor();
        // The new text may be shorter than the old one: a cursor at 12 in a text that now has 5
        // characters goes to 5.
        c.setPosition(std::min(cursor, static_cast<int>(campo_->toPlainText().size())));
        campo_->setTextCursor(c);
    }
    // Comes after the content is in the card's layout. On leaving edit mode campo_ is null and
    // nothing takes the focus.
    if (campo_ && conFoco) campo_->setFocus(Qt::OtherFocusReason);
}

QWidget* TarjetaDeTrabajo::cabecera(QWidget* padre) {
    auto* fila = new QWidget(padre);
    auto* h = new QHBoxLayout(fila);
    h->setContentsMargins(0, 0, 0, 0);
    h->setSpacing(8);
    auto* autor = new NombreRecortado(entrada_.userName, fila);
    QFont fa = autor->font();
    fa.setPixelSize(13);
    fa.setWeight(QFont::Bold);
    autor->setFont(fa);
    autor->setObjectName(QStringLiteral("entrada-autor"));
    h->addWidget(autor);
    auto* chip = new ChipDeTrabajo(fila);
    h->addWidget(chip, 0, Qt::AlignVCenter);
    // Takes up the spare width, which keeps the author and chip at the left and the mark, time and
    // menu at the right.
    h->addStretch(1);
    if (entrada_.editedAt) {
        auto* editado = cursiva(piezas::etiqueta(QStringLiteral("editado"), 11, fila, 400, true));
        editado->setObjectName(QStringLiteral("entrada-editada"));
        h->addWidget(editado);
    }
    auto* hora = piezas::etiqueta(HistorialDeTrabajo::hora(entrada_, RelojLocal::delSistema()), 11, fila, 400, true);
    hora->setObjectName(QStringLiteral("entrada-hora"));
    h->addWidget(hora);
    // Hidden during an edit as well, so neither a second edit nor a deletion can be started from
    // the menu meanwhile.
    if (puedeEditar_ && !editando()) {
        auto* menu = new QToolButton(fila);
        menu->setObjectName(QStringLiteral("entrada-menu"));
        menu->setToolTip(QStringLiteral("Más opciones"));
        menu->setAccessibleName(QStringLiteral("Más opciones"));
        menu->setIcon(icono("more_vert", RanuraDeColor::textoSecundario, fila));
        menu->setIconSize(QSize(18, 18));
        menu->setFixedSize(32, 32);
        menu->setAutoRaise(true);
        menu->setCursor(Qt::PointingHandCursor);
        // The menu is made when asked for: a history holds many cards of one's own.
        connect(menu, &QToolButton::clicked, this, [this, menu] {
            auto* opciones = new QMenu(menu);
            // Each click makes a new menu, so each one must free itself on closing or they would
            // pile up under the button.
            opciones->setAttribute(Qt::WA_DeleteOnClose);
            QAction* editar = opciones->addAction(icono("edit", RanuraDeColor::texto, menu), QStringLiteral("Editar"));
            editar->setObjectName(QStringLiteral("entrada-editar"));
            QAction* borrar =
                opciones->addAction(icono("delete_outline", RanuraDeColor::peligro, menu), QStringLiteral("Borrar"));
            borrar->setObjectName(QStringLiteral("entrada-borrar"));
            connect(editar, &QAction::triggered, this, &TarjetaDeTrabajo::empezarEdicion);
            // The qualified call is needed because the local action hides the method of the same
            // name. The returned task is dropped; the coroutine runs on by itself.
            connect(borrar, &QAction::triggered, this, [this] { this->borrar(); });
            // popup() returns at once, unlike exec(), so this handler has ended before an action
            // can rebuild the card and delete the button.
            opciones->popup(menu->mapToGlobal(QPoint(0, menu->height())));
        });
        h->addWidget(menu);
    }
    return fila;
}

QWidget* TarjetaDeTrabajo::cuerpo(QWidget* padre) {
    auto* caja = new PlacaPintada(12, /*relleno=*/false, padre);
    caja->setObjectName(QStringLiteral("entrada-cuerpo"));
    auto* v = new QVBoxLayout(caja);
    v->setContentsMargins(14, 12, 14, 12);
    v->setSpacing(12);
    // Cleared on every build, because the old field lives on until its deferred deletion and the
    // QPointer would still point to it.
    campo_ = nullptr;
    if (editando()) {
        auto* edicion = new QWidget(caja);
        auto* e = new QVBoxLayout(edicion);
        e->setContentsMargins(0, 0, 0, 0);
        e->setSpacing(8);
        auto* campo = new CampoDeEdicion(edicion);
        // campo_ is known only as a QPlainTextEdit; the local pointer keeps the real type for
        // ajustarAlto().
        campo_ = campo;
        campo_->setObjectName(QStringLiteral("entrada-edicion"));
        campo_->setAccessibleName(QStringLiteral("Editar la entrada"));
        campo_->setFrameShape(QFrame::NoFrame);
        // No padding and no document margin: the text being edited stands where the card's
        // text stood.
        campo_->setStyleSheet(QStringLiteral(
            "QPlainTextEdit, QPlainTextEdit:focus { border: none; padding: 0px; background: transparent; }"));
        campo_->document()->setDocumentMargin(0);
        // Tab goes on to the buttons instead of being typed into the text.
        campo_->setTabChangesFocus(true);
        // Filled before the handler below is connected, so that loading the text does not write
        // back into edicion_.
        campo_->setPlainText(*edicion_);
        campo->ajustarAlto();
        // While a save is under way the text must stay as it was sent, so the field and both
        // buttons are disabled together.
        campo_->setEnabled(!guardando_);
        connect(campo_, &QPlainTextEdit::textChanged, this, [this] {
            const QString t = campo_->toPlainText();
            // The limit counts UTF-16 units, as QString does. Signals are blocked while the text
            // is cut, or this handler would call itself; setPlainText() sends the cursor to the
            // start, so it is moved back to the end.
            if (t.size() > HistorialDeTrabajo::kMaximoDeCaracteres) {
                const QSignalBlocker bloqueo(campo_);
                campo_->setPlainText(t.left(HistorialDeTrabajo::kMaximoDeCaracteres));
                campo_->moveCursor(QTextCursor::End);
            }
            // Kept in step on each change, so guardar() can read edicion_ without touching the
            // field.
            edicion_ = campo_->toPlainText();
        });
        e->addWidget(campo_);
        auto* botones = new QHBoxLayout;
        botones->addStretch(1);
        auto* cancelarBoton = new QPushButton(QStringLiteral("Cancelar"), edicion);
        cancelarBoton->setObjectName(QStringLiteral("entrada-cancelar"));
        cancelarBoton->setFlat(true);
        cancelarBoton->setEnabled(!guardando_);
        auto* guardarBoton =
            new QPushButton(guardando_ ? QStringLiteral("Guardando…") : QStringLiteral("Guardar"), edicion);
        guardarBoton->setObjectName(QStringLiteral("entrada-guardar"));
        guardarBoton->setProperty("estilo", QStringLiteral("relleno"));
        guardarBoton->setEnabled(!guardando_);
        connect(cancelarBoton, &QPushButton::clicked, this, &TarjetaDeTrabajo::cancelar);
        connect(guardarBoton, &QPushButton::clicked, this, [this] { guardar(); });
        botones->addWidget(cancelarBoton);
        botones->addWidget(guardarBoton);
        e->addLayout(botones);
        v->addWidget(edicion);
    } else if (const QString texto = entrada_.cuerpo(); !texto.isEmpty()) {
        auto* t = new TextoPintado(caja);
        t->setObjectName(QStringLiteral("entrada-texto"));
        t->setAlturaDeLinea(1.45);
        t->setTexto(texto);
        v->addWidget(t);
    }
    // Added after either branch, so the attachments stay in view during an edit.
    if (QWidget* a = adjuntos(caja)) v->addWidget(a);
    // A work entry with neither text nor attachments still shows its (empty) box.
    return caja;
}

// Returns null when there is nothing to show, which spares the box an empty row and its spacing.
QWidget* TarjetaDeTrabajo::adjuntos(QWidget* padre) {
    if (entrada_.adjuntos.empty()) return nullptr;
    auto* grupo = new QWidget(padre);
    grupo->setObjectName(QStringLiteral("entrada-adjuntos"));
    auto* flujo = new DisposicionQueSeParte(8, 8, grupo);
    // Two passes over the list put the images first and keep the order within each group: pdf,
    // photo A, text, photo B is shown as photo A, photo B, pdf, text.
    for (const AdjuntoDeEntrada& a : entrada_.adjuntos) {
        if (!a.esImagen()) continue;
        // The attachment is captured by copy, because ponerEntrada() can replace the list it comes
        // from.
        flujo->addWidget(new MiniaturaDeEntrada(
            a, [this, a] { verImagen(a); }, grupo));
    }
    for (const AdjuntoDeEntrada& a : entrada_.adjuntos)
        if (!a.esImagen()) flujo->addWidget(archivo(a, grupo));
    return grupo;
}

QWidget* TarjetaDeTrabajo::archivo(const AdjuntoDeEntrada& a, QWidget* padre) {
    const TolvanColors c = TolvanColorsX::colors(padre);
    auto* tarjeta = new PlacaPintada(10, /*relleno=*/true, padre);
    tarjeta->setObjectName(QStringLiteral("entrada-archivo-") + a.id);
    auto* h = new QHBoxLayout(tarjeta);
    h->setContentsMargins(8, 6, 4, 6);
    h->setSpacing(8);
    const ClaseDeArchivo clase = claseDeArchivo(a.name);
    auto* dibujo = new QLabel(tarjeta);
    const NombreDeIcono nombre =
        clase == ClaseDeArchivo::pdf ? NombreDeIcono("picture_as_pdf") : NombreDeIcono("insert_drive_file");
    dibujo->setPixmap(icono(nombre, TarjetaDeDocumento::colorDeClase(clase, c)).pixmap(28, 28));
    h->addWidget(dibujo);
    auto* textos = new QVBoxLayout;
    textos->setSpacing(0);
    const QString visible = a.name.isEmpty() ? QStringLiteral("Archivo adjunto") : a.name;
    auto* nombreDeArchivo = piezas::etiqueta(visible, 13, tarjeta, 600);
    // Measured with the label's own font, so the label has to be made before its text can be
    // fitted to kAnchoDeNombre.
    const QFontMetricsF medida(nombreDeArchivo->font());
    nombreDeArchivo->setText(NombreDeArchivo::ajustar(
        visible, [&medida](const QString& s) { return medida.horizontalAdvance(s); },
        TarjetaDeDocumento::kAnchoDeNombre));
    nombreDeArchivo->setToolTip(visible);
    textos->addWidget(nombreDeArchivo);
    // Tests whether the size is known, not its value: a size of 0 still gets its line.
    if (a.size) {
        auto* detalle = piezas::etiqueta(tamanoLegible(*a.size), 11, tarjeta, 400, true);
        detalle->setObjectName(QStringLiteral("entrada-archivo-tamano"));
        textos->addWidget(detalle);
    }
    h->addLayout(textos);
    // Without an address there is nothing to save, so the plate has no button.
    if (!a.mediaUrl.isEmpty()) h->addWidget(botonDescargar(a.mediaUrl, visible, tarjeta));
    return tarjeta;
}

void TarjetaDeTrabajo::empezarEdicion() {
    // Starting again would overwrite what has been typed with the entry's text.
    if (editando()) return;
    // Takes the raw text, not cuerpo(), which is what the card shows outside edit mode.
    edicion_ = entrada_.text;
    construir();
    if (campo_) {
        // The field exists only since the rebuild. It needs the focus before
        // mostrarEdicionEntera(), whose checks give up when the field lacks it.
        campo_->setFocus(Qt::OtherFocusReason);
        campo_->moveCursor(QTextCursor::End);
        mostrarEdicionEntera(campo_);
    }
}

void TarjetaDeTrabajo::cancelar() {
    // Drops the typed text; the rebuild then shows entrada_ again, which an edit never modifies.
    edicion_.reset();
    construir();
}

// Leaves edit mode only when the text is unchanged or the host reports success. It does not write
// entrada_: the saved text reaches the card through ponerEntrada().
QCoro::Task<void> TarjetaDeTrabajo::guardar() {
    // guardando_ keeps a second call from sending the same edit twice.
    if (!editando() || guardando_) co_return;
    const QString texto = edicion_->trimmed();
    if (texto == entrada_.text) {
        cancelar();
        co_return;
    }
    // Nothing is sent and edit mode stays open, so the user can go on typing or cancel.
    if (texto.isEmpty() && entrada_.adjuntos.empty()) co_return;
    guardando_ = true;
    // Rebuilt before the wait, to show the disabled field and the "Guardando…" button.
    construir();
    QPointer<TarjetaDeTrabajo> yo(this);
    auto pedido = acciones_.alEditar(entrada_, texto);
    const bool hecho = co_await pedido;
    // The card may have been destroyed during the wait, so no member may be read before this
    // check.
    if (!yo) co_return;
    guardando_ = false;
    // After a failure edicion_ stays, and the rebuild brings back the typed text with the buttons
    // enabled.
    if (hecho) edicion_.reset();
    construir();
}

QCoro::Task<void> TarjetaDeTrabajo::borrar() {
    QPointer<TarjetaDeTrabajo> yo(this);
    auto pregunta = confirmarAccion(this, QStringLiteral("Borrar"),
                                    QStringLiteral("Se borra lo que registraste y sus adjuntos. No se puede deshacer."),
                                    QStringLiteral("¿Borrar esta entrada?"));
    const bool confirmada = co_await pregunta;
    // The card can disappear while the question is open, so the pointer is tested before acciones_
    // and entrada_ are used.
    if (!yo || !confirmada) co_return;
    // The host hides the entry on success and tells a failure; the answer changes nothing here.
    auto pedido = acciones_.alBorrar(entrada_);
    // No member is used after this wait, so the card may go away during it without another check.
    co_await pedido;
}

void TarjetaDeTrabajo::verImagen(const AdjuntoDeEntrada& adjunto) {
    // The whole entry is passed along with the tapped image, so the viewer's data can cover its
    // other images too.
    ImageViewerDialog::mostrar(this, HistorialDeTrabajo::datosDelVisor(entrada_, adjunto));
}

}  // namespace tolvan
