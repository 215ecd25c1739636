/*
 * Offers the preset wallpaper colours and runs the dialog that changes a chat background, for one
 * chat or for the general setting. The dialog stores nothing itself: its buttons close the modal
 * layer with a short text, and the coroutine that was waiting for that text then starts the
 * matching change. One table of presets feeds both the swatches and the lookup from a name to its
 * colour, so a name sent by a swatch can be turned back into the same colour later.
 */
#include "features/workspace/presentation/widgets/info/workspace_dialogs.h"

#include "core/ui/iconos/icono.h"
#include "core/ui/menus/capa_modal.h"
#include "core/ui/theme/tolvan_colors.h"
#include "core/ui/toast/toaster.h"
#include "features/workspace/presentation/controllers/workspace_controller.h"
#include "features/workspace/presentation/viewmodels/reglas_de_info.h"
#include "features/workspace/presentation/widgets/info/piezas_de_info.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace tolvan {

namespace {

// A 44 × 44 rounded swatch of a preset wallpaper colour.
class MuestraDeFondo : public QToolButton {
public:
    // The preset is moved into fondo_, so the body must read the member and not the parameter,
    // whose name may be empty by then. For "verde" the object name is "fondo-verde" and the
    // accessible name "Fondo Verde".
    MuestraDeFondo(ColorDeFondo fondo, QWidget* parent) : QToolButton(parent), fondo_(std::move(fondo)) {
        setFixedSize(44, 44);
        setCursor(Qt::PointingHandCursor);
        setObjectName(QStringLiteral("fondo-") + fondo_.nombre);
        setToolTip(fondo_.nombre);
        QString etiqueta = fondo_.nombre;
        // Indexing an empty QString is out of range, hence the check before the first letter is
        // raised.
        if (!etiqueta.isEmpty()) etiqueta[0] = etiqueta[0].toUpper();
        setAccessibleName(QStringLiteral("Fondo ") + etiqueta);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        const TolvanColors c = TolvanColorsX::colors(this);
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(hasFocus() || underMouse() ? c.acento : c.divisor, 1.5));
        // A preset without a colour is filled with the page background, which is what choosing it
        // would show.
        p.setBrush(fondo_.color.value_or(c.fondo));
        // The outline is pulled in by 1 px on each side because half of the 1.5 px pen falls
        // outside it; without this the border would be cut at the widget's edge.
        p.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), 14, 14);
        if (!fondo_.color) {
            // No colour: the "none" sign in the middle of the swatch.
            QRectF signo(0, 0, 22, 22);
            // In a 44 px swatch the 22 px sign runs from 11 to 33 on both axes.
            signo.moveCenter(QRectF(rect()).center());
            pintarIcono(p, "block", signo, c.textoSecundario);
        }
    }

private:
    ColorDeFondo fondo_;
};

// The button belongs to padre. The style name goes through fromLatin1, so it has to stay within
// Latin-1.
QPushButton* boton(const QString& texto, const QString& clave, const char* estilo, QWidget* padre) {
    auto* b = new QPushButton(texto, padre);
    b->setObjectName(clave);
    b->setProperty("estilo", QString::fromLatin1(estilo));
    b->setCursor(Qt::PointingHandCursor);
    return b;
}

}  // namespace

// Built on the first call and kept until the program ends, so the returned reference stays valid.
// The order here is the order of the swatches. Renaming an entry makes the old name unknown to
// colorDeFondo, which then answers the page background for it. The colours carry their alpha in
// the top byte, FF for opaque.
const std::vector<ColorDeFondo>& WorkspaceDialogs::coloresDeFondo() {
    static const std::vector<ColorDeFondo> colores = {
        {QStringLiteral("predeterminado"), std::nullopt},
        {QStringLiteral("verde"), QColor::fromRgba(0xFF0F2615)},
        {QStringLiteral("azul"), QColor::fromRgba(0xFF0F1E26)},
        {QStringLiteral("violeta"), QColor::fromRgba(0xFF1A0F26)},
        {QStringLiteral("oscuro"), QColor::fromRgba(0xFF090B09)},
    };
    return colores;
}

// "predeterminado" is found by name but has no colour, so the second half of the test rejects it
// and it ends at the fallback like an unknown or empty name. "verde" gives #0F2615 whatever the
// page colour is.
QColor WorkspaceDialogs::colorDeFondo(const QString& nombre, const QColor& fondoDePagina) {
    for (const auto& c : coloresDeFondo())
        if (c.nombre == nombre && c.color) return *c.color;
    return fondoDePagina;
}

QCoro::Task<void> WorkspaceDialogs::showChatWallpaperSettings(QWidget* context, WorkspaceController& controller,
                                                              QString scope, std::optional<QString> chatId) {
    const bool global = scope == QLatin1String("global");
    // Fixed before the dialog opens: if the active chat changes while the user is choosing, the
    // change still goes to the chat that was active at the start.
    const QString id = chatId.value_or(controller.activeChatId());
    // Taken before any wait, so that the toast of a failed upload still shows.
    const std::optional<Toaster> toaster = Toaster::maybeOf(context);
    CapaModal::Opciones o;
    o.ancho = 400;
    o.clave = QStringLiteral("dialogo-fondo");
    // Builds the content inside the card that the layer hands over. It captures only the flag, by
    // value, so it depends on nothing in the coroutine.
    auto constructor = [global](QWidget* tarjeta) -> QWidget* {
        auto* w = new QWidget(tarjeta);
        auto* col = new QVBoxLayout(w);
        col->setContentsMargins(24, 24, 24, 16);
        col->setSpacing(12);
        col->addWidget(piezas::etiqueta(
            global ? QStringLiteral("Fondo de chat (general)") : QStringLiteral("Fondo de este chat"), 20, w, 700));
        auto* nota = piezas::etiqueta(
            global ? QStringLiteral("Se aplica a todos los chats que no tengan un fondo propio.")
                   : QStringLiteral("Se aplica solo a este chat (tiene prioridad sobre el fondo general)."),
            12, w, 400, true);
        nota->setWordWrap(true);
        col->addWidget(nota);
        col->addWidget(piezas::etiqueta(QStringLiteral("Colores"), 13, w, 600));
        auto* muestras = new QHBoxLayout();
        muestras->setSpacing(10);
        for (const auto& c : coloresDeFondo()) {
            auto* m = new MuestraDeFondo(c, w);
            // The click closes the layer with, for example, "color:verde"; the prefix keeps a
            // preset name from being confused with "quitar" or "galeria". The layer is looked up
            // at the time of the click, and w as context ends the connection together with the
            // content.
            QObject::connect(m, &QToolButton::clicked, w, [w, nombre = c.nombre] {
                if (CapaModal* capa = CapaModal::de(w)) capa->cerrar(QString(QStringLiteral("color:") + nombre));
            });
            muestras->addWidget(m);
        }
        muestras->addStretch(1);
        col->addLayout(muestras);
        auto* galeria =
            boton(QStringLiteral("Elegir imagen de galería"), QStringLiteral("fondo-galeria"), "contorno", w);
        galeria->setIcon(icono("photo_library", RanuraDeColor::acento, galeria));
        QObject::connect(galeria, &QPushButton::clicked, w, [w] {
            if (CapaModal* capa = CapaModal::de(w)) capa->cerrar(QStringLiteral("galeria"));
        });
        col->addWidget(galeria);
        auto* acciones = new QHBoxLayout();
        acciones->addStretch(1);
        auto* quitar = boton(QStringLiteral("Quitar fondo"), QStringLiteral("fondo-quitar"), "texto", w);
        quitar->setStyleSheet(
            QStringLiteral("color: %1;").arg(TolvanColorsX::colors(tarjeta).peligro.name(QColor::HexRgb)));
        QObject::connect(quitar, &QPushButton::clicked, w, [w] {
            if (CapaModal* capa = CapaModal::de(w)) capa->cerrar(QStringLiteral("quitar"));
        });
        auto* cerrar = boton(QStringLiteral("Cerrar"), QStringLiteral("fondo-cerrar"), "texto", w);
        QObject::connect(cerrar, &QPushButton::clicked, w, [w] {
            if (CapaModal* capa = CapaModal::de(w)) capa->cerrar();
        });
        acciones->addWidget(quitar);
        acciones->addWidget(cerrar);
        col->addLayout(acciones);
        return w;
    };
    CapaModal* capa = CapaModal::abrir(context, std::move(o), constructor);
    // The task is kept in a named local so that it lives in the coroutine's frame for the whole
    // wait. The tasks below are held in the same way.
    auto espera = capa->resultado();
    // A result that holds no text becomes an empty string, which matches no branch, so the
    // wallpaper is left as it was.
    const QString eleccion = (co_await espera).toString();
    if (eleccion.startsWith(QLatin1String("color:"))) {
        // Skips the six characters of "color:", so "color:azul" leaves "azul".
        const QString nombre = eleccion.mid(6);
        auto cambio = ponerFondoDeColor(controller, id, global, nombre);
        co_await cambio;
    } else if (eleccion == QLatin1String("quitar")) {
        auto cambio = quitarFondo(controller, id, global);
        co_await cambio;
    } else if (eleccion == QLatin1String("galeria")) {
        auto subida = controller.pickWallpaperImage(id, global);
        const std::optional<QString> error = co_await subida;
        // Only the image branch reports an error, and only if a toaster was found at the start.
        // The optional is const, so the toast is shown through a copy.
        if (error && toaster) {
            OpcionesDeToast t;
            t.error = true;
            auto copia = *toaster;
            copia.mostrar(*error, t);
        }
    }
}

}  // namespace tolvan
