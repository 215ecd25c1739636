/*
 * Builds the attachment menu and reports which kind was chosen. mostrarMenuDeAdjuntar() opens it
 * in an adaptive menu and waits; a click on a row makes MenuDeAdjuntar emit `elegida`, whose
 * handler closes the modal layer with that kind as its result, and the waiting coroutine unwraps
 * it. The switches that map a kind to its label, name, colour and icon supply what each row shows
 * and the key it is found by. A new kind needs a case in each of them as well as a place in the
 * list of options.
 */
#include "features/workspace/presentation/widgets/panel_del_chat/menu_de_adjuntar.h"

#include "core/ui/colores/colores_de_autor.h"
#include "core/ui/iconos/icono.h"
#include "core/ui/menus/menu_adaptativo.h"

#include <QAbstractButton>
#include <QPainter>
#include <QScrollArea>
#include <QVBoxLayout>

namespace tolvan {

std::vector<OpcionDeAdjuntar> opcionesDeAdjuntar() {
    return {OpcionDeAdjuntar::documento,   OpcionDeAdjuntar::fotosYVideos, OpcionDeAdjuntar::audio,
            OpcionDeAdjuntar::contacto,    OpcionDeAdjuntar::encuesta,     OpcionDeAdjuntar::evento,
            OpcionDeAdjuntar::nuevoSticker};
}

QString etiquetaDe(OpcionDeAdjuntar opcion) {
    switch (opcion) {
        case OpcionDeAdjuntar::documento:
            return QStringLiteral("Documento");
        case OpcionDeAdjuntar::fotosYVideos:
            return QStringLiteral("Fotos y videos");
        case OpcionDeAdjuntar::audio:
            return QStringLiteral("Audio");
        case OpcionDeAdjuntar::contacto:
            return QStringLiteral("Contacto");
        case OpcionDeAdjuntar::encuesta:
            return QStringLiteral("Encuesta");
        case OpcionDeAdjuntar::evento:
            return QStringLiteral("Evento");
        case OpcionDeAdjuntar::nuevoSticker:
            return QStringLiteral("Nuevo sticker");
    }
    // Reached only by a value outside the enum, which gets an empty label.
    return {};
}

// These strings end up in the rows' object names through claveDe(), so changing one changes the
// key by which a row is found.
QString nombreDe(OpcionDeAdjuntar opcion) {
    switch (opcion) {
        case OpcionDeAdjuntar::documento:
            return QStringLiteral("documento");
        case OpcionDeAdjuntar::fotosYVideos:
            return QStringLiteral("fotosYVideos");
        case OpcionDeAdjuntar::audio:
            return QStringLiteral("audio");
        case OpcionDeAdjuntar::contacto:
            return QStringLiteral("contacto");
        case OpcionDeAdjuntar::encuesta:
            return QStringLiteral("encuesta");
        case OpcionDeAdjuntar::evento:
            return QStringLiteral("evento");
        case OpcionDeAdjuntar::nuevoSticker:
            return QStringLiteral("nuevoSticker");
    }
    return {};
}

// For example, fotosYVideos gives "adjuntar-fotosYVideos".
QString claveDe(OpcionDeAdjuntar opcion) { return QStringLiteral("adjuntar-") + nombreDe(opcion); }

QColor colorDe(OpcionDeAdjuntar opcion, const TolvanColors& c) {
    switch (opcion) {
        case OpcionDeAdjuntar::documento:
            return ColoresDeAdjuntar::adjuntarDocumento(c);
        case OpcionDeAdjuntar::fotosYVideos:
            return ColoresDeAdjuntar::adjuntarFotos(c);
        case OpcionDeAdjuntar::audio:
            return ColoresDeAdjuntar::adjuntarAudio(c);
        case OpcionDeAdjuntar::contacto:
            return ColoresDeAdjuntar::adjuntarContacto(c);
        case OpcionDeAdjuntar::encuesta:
            return ColoresDeAdjuntar::adjuntarEncuesta(c);
        case OpcionDeAdjuntar::evento:
            return ColoresDeAdjuntar::adjuntarEvento(c);
        case OpcionDeAdjuntar::nuevoSticker:
            return ColoresDeAdjuntar::adjuntarSticker(c);
    }
    // A value outside the enum takes the theme's text colour.
    return c.texto;
}

void pintarIconoDeAdjuntar(QPainter& p, OpcionDeAdjuntar opcion, const QRectF& cuadro, const QColor& color) {
    const auto nombre = [opcion]() -> NombreDeIcono {
        switch (opcion) {
            case OpcionDeAdjuntar::documento:
                return "description";
            case OpcionDeAdjuntar::fotosYVideos:
                return "photo_library";
            case OpcionDeAdjuntar::audio:
                return "headphones";
            case OpcionDeAdjuntar::contacto:
                return "person";
            case OpcionDeAdjuntar::encuesta:
                return "poll";
            case OpcionDeAdjuntar::evento:
                return "event";
            case OpcionDeAdjuntar::nuevoSticker:
                // The sticker leaves the switch to share the return below, which also serves as
                // the icon for a value outside the enum.
                break;
        }
        return "add_reaction";
    };
    pintarIcono(p, nombre(), cuadro, color);
}

namespace {

// One row: the 24 px icon in the kind's colour, 16 px, the label; at least 48 tall.
class FilaDeAdjuntar : public QAbstractButton {
public:
    FilaDeAdjuntar(OpcionDeAdjuntar opcion, QWidget* parent) : QAbstractButton(parent), opcion_(opcion) {
        // MenuDeAdjuntar::claves() reads the keys back from these object names.
        setObjectName(claveDe(opcion));
        setText(etiquetaDe(opcion));
        setAccessibleName(etiquetaDe(opcion));
        setMinimumHeight(48);
        setCursor(Qt::PointingHandCursor);
        setFocusPolicy(Qt::StrongFocus);
        QFont f = font();
        f.setPixelSize(15);
        setFont(f);
    }
    QSize sizeHint() const override { return {MenuDeAdjuntar::kAncho, 48}; }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        const TolvanColors c = TolvanColorsX::colors(this);
        // Keyboard focus gets the same highlight as the pointer, so the current row can be seen
        // without a mouse.
        if (underMouse() || hasFocus() || isDown()) p.fillRect(rect(), c.superficieAlta);
        // Centres the 24 px icon: in a 48 px row it starts at y = 12.
        const double y = (height() - 24) / 2.0;
        pintarIconoDeAdjuntar(p, opcion_, QRectF(16, y, 24, 24), colorDe(opcion_, c));
        p.setPen(c.texto);
        p.setFont(font());
        // The text starts after margin, icon and gap (16 + 24 + 16 = 56) and leaves 16 on the
        // right, hence the 72. A 248 px row has 176 px for its label.
        p.drawText(QRectF(56, 0, width() - 72, height()), Qt::AlignVCenter | Qt::AlignLeft, text());
    }
    void enterEvent(QEnterEvent* e) override {
        QAbstractButton::enterEvent(e);
        // The highlight depends on underMouse(), so the row has to be repainted when the pointer
        // comes in, and again when it leaves.
        update();
    }
    void leaveEvent(QEvent* e) override {
        QAbstractButton::leaveEvent(e);
        update();
    }

private:
    OpcionDeAdjuntar opcion_;
};

}  // namespace

// The rows live in a scroll area, so a menu given less height than its list still reaches every
// row. The order of `opciones` is the order on screen.
MenuDeAdjuntar::MenuDeAdjuntar(std::vector<OpcionDeAdjuntar> opciones, QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("menu-de-adjuntar"));
    setAccessibleName(QStringLiteral("Adjuntar"));
    auto* externo = new QVBoxLayout(this);
    externo->setContentsMargins(0, 0, 0, 0);
    auto* desplazador = new QScrollArea(this);
    desplazador->setFrameShape(QFrame::NoFrame);
    // Lets the list follow the width of the viewport, so the rows fill it and no horizontal bar is
    // needed.
    desplazador->setWidgetResizable(true);
    desplazador->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The scroll area, its viewport and the list are all kept transparent, so that the background
    // of whatever holds the menu shows through.
    desplazador->setStyleSheet(
        QStringLiteral("QScrollArea, QScrollArea > QWidget > QWidget {background: transparent;}"));
    desplazador->viewport()->setAutoFillBackground(false);
    auto* lista = new QWidget(desplazador);
    lista->setAutoFillBackground(false);
    auto* columna = new QVBoxLayout(lista);
    columna->setContentsMargins(0, 8, 0, 8);
    columna->setSpacing(0);
    for (OpcionDeAdjuntar o : opciones) {
        auto* fila = new FilaDeAdjuntar(o, lista);
        // `o` is captured by value because the loop variable is gone by the time of a click.
        connect(fila, &QAbstractButton::clicked, this, [this, o] { Q_EMIT elegida(o); });
        columna->addWidget(fila);
    }
    desplazador->setWidget(lista);
    externo->addWidget(desplazador);
    // Asks for 48 px per row plus the column's two 8 px margins, up to seven rows: three rows give
    // 160, seven give 352, and a longer list stays at 352.
    setMinimumHeight(std::min(static_cast<int>(opciones.size()) * 48 + 16, 7 * 48 + 16));
}

QStringList MenuDeAdjuntar::claves() const {
    QStringList r;
    // The search goes through the scroll area down to the rows. Siblings come in the order they
    // were created, which the constructor makes the same as top to bottom.
    for (const QAbstractButton* b : findChildren<QAbstractButton*>()) r << b->objectName();
    return r;
}

QCoro::Task<std::optional<OpcionDeAdjuntar>> mostrarMenuDeAdjuntar(QWidget* contexto, QWidget* ancla,
                                                                   std::vector<OpcionDeAdjuntar> opciones) {
    OpcionesDeMenuAdaptativo o;
    o.ancla = ancla;
    o.anclarSiempre = true;
    // The options are copied into the builder, so it does not depend on this function's parameter.
    auto constructor = [opciones](QWidget* tarjeta) -> QWidget* {
        auto* menu = new MenuDeAdjuntar(opciones, tarjeta);
        QObject::connect(menu, &MenuDeAdjuntar::elegida, menu, [menu](OpcionDeAdjuntar elegida) {
            // The menu does not close itself: it looks up the modal layer it sits in and hands it
            // the result. Outside such a layer a choice only emits the signal.
            if (CapaModal* capa = CapaModal::de(menu)) capa->cerrar(QVariant::fromValue(elegida));
        });
        return menu;
    };
    auto menu = mostrarMenuAdaptativo(contexto, constructor, MenuDeAdjuntar::kAncho, o);
    const QVariant valor = co_await menu;
    // A dismissed menu leaves no kind in the result, so anything that cannot be read as one counts
    // as no choice.
    if (!valor.canConvert<OpcionDeAdjuntar>() || !valor.isValid()) co_return std::nullopt;
    co_return valor.value<OpcionDeAdjuntar>();
}

}  // namespace tolvan
