// The settings dialogs of WorkspaceDialogs: help, theme and desktop notifications. Each is
// a modal card over the caller's window with a title, its content and one closing action.

#include "features/workspace/presentation/widgets/info/workspace_dialogs.h"

#include "core/ui/iconos/vista_de_icono.h"
#include "core/ui/menus/capa_modal.h"
#include "core/ui/theme/theme_controller.h"
#include "core/ui/theme/tolvan_colors.h"
#include "features/escritorio/atajos.h"
#include "features/escritorio/desktop_notifier.h"
#include "features/escritorio/servicios_de_escritorio.h"
#include "features/workspace/presentation/widgets/info/piezas_de_info.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace tolvan {

namespace {

// The card's column: the title, then whatever the caller adds, then `accion` at the right.
struct Armazon {
    // The whole column as one widget: the builders give it to the modal layer and use it as the
    // parent of the pieces they add.
    QWidget* raiz;
    // Already placed between the title and the action row, so what is added later still lands
    // above the closing button.
    QVBoxLayout* contenido;
};

// Builds the frame that the three dialogs share. The caller fills `contenido` afterwards and
// returns `raiz` from its builder; `claveDeAccion` becomes the object name of the closing button.
Armazon armazon(QWidget* tarjeta, const QString& titulo, const QString& accion, const QString& claveDeAccion) {
    auto* w = new QWidget(tarjeta);
    auto* col = new QVBoxLayout(w);
    col->setContentsMargins(24, 24, 24, 12);
    col->setSpacing(12);
    col->addWidget(piezas::etiqueta(titulo, 20, w, 700));
    auto* contenido = new QVBoxLayout();
    contenido->setSpacing(4);
    col->addLayout(contenido);
    auto* acciones = new QHBoxLayout();
    acciones->addStretch(1);
    auto* cerrar = new QPushButton(accion, w);
    cerrar->setObjectName(claveDeAccion);
    cerrar->setProperty("estilo", QStringLiteral("texto"));
    cerrar->setCursor(Qt::PointingHandCursor);
    // The layer is looked up from the widget at the click, not kept from the start, because this
    // column is built while the layer is still being opened. If none is found, the click does
    // nothing.
    QObject::connect(cerrar, &QPushButton::clicked, w, [w] {
        if (CapaModal* capa = CapaModal::de(w)) capa->cerrar();
    });
    acciones->addWidget(cerrar);
    col->addLayout(acciones);
    return {w, contenido};
}

// A label that breaks into lines, so a long sentence grows downwards instead of widening the card.
QLabel* parrafo(const QString& texto, QWidget* padre, int px = 13, bool secundario = false) {
    auto* l = piezas::etiqueta(texto, px, padre, 400, secundario);
    l->setWordWrap(true);
    return l;
}

// A section of the help that opens and closes under its title; the arrow is in the accent
// colour while open.
class SeccionPlegable : public QWidget {
public:
    // Takes a body built elsewhere and puts it under a checkable button. The button's checked
    // state is the only record of open or closed, so `pintar` can derive the rest from it.
    SeccionPlegable(const QString& titulo, const QString& clave, QWidget* cuerpo, QWidget* parent)
        : QWidget(parent), cuerpo_(cuerpo) {
        auto* col = new QVBoxLayout(this);
        col->setContentsMargins(0, 0, 0, 0);
        col->setSpacing(0);
        cabecera_ = new QPushButton(this);
        cabecera_->setObjectName(clave);
        // The title is drawn by a label inside the button and the button's own text stays empty,
        // so assistive tools need the name from here.
        cabecera_->setAccessibleName(titulo);
        cabecera_->setCheckable(true);
        cabecera_->setCursor(Qt::PointingHandCursor);
        // QPushButton takes its size hint from its own text and icon, not from a layout placed
        // inside it. With both empty, this minimum gives the header its height.
        cabecera_->setMinimumHeight(44);
        cabecera_->setFlat(true);
        auto* fila = new QHBoxLayout(cabecera_);
        fila->setContentsMargins(0, 0, 0, 0);
        auto* texto = piezas::etiqueta(titulo, 14, cabecera_, 600);
        texto->setWordWrap(true);
        // The label covers most of the button. Transparent to the mouse, it lets a press on the
        // title reach the button; the arrow below needs the same.
        texto->setAttribute(Qt::WA_TransparentForMouseEvents);
        fila->addWidget(texto, 1);
        flecha_ = new VistaDeIcono("expand_more", 20, RanuraDeColor::textoSecundario, cabecera_);
        flecha_->setAttribute(Qt::WA_TransparentForMouseEvents);
        fila->addWidget(flecha_);
        col->addWidget(cabecera_);
        // The callers create the body under the card's root. From here the section is its parent
        // and deletes it with itself.
        cuerpo_->setParent(this);
        // The 8 below belong to the body, so they take room only while it is shown.
        cuerpo_->setContentsMargins(0, 0, 0, 8);
        col->addWidget(cuerpo_);
        // Listens to `toggled` and not to `clicked`, so the section also follows a state set from
        // code.
        connect(cabecera_, &QPushButton::toggled, this, [this] { pintar(); });
        cabecera_->setStyleSheet(
            QStringLiteral("QPushButton { border: none; background: transparent; text-align: left; }"));
        // No signal has fired yet, so the first state is applied by hand: unchecked, which hides
        // the body and points the arrow down.
        pintar();
    }

private:
    // The one place that turns the checked state into what is seen. Body, glyph and colour change
    // together and cannot disagree.
    void pintar() {
        const bool abierta = cabecera_->isChecked();
        cuerpo_->setVisible(abierta);
        flecha_->setNombre(abierta ? NombreDeIcono("expand_less") : NombreDeIcono("expand_more"));
        flecha_->setRanura(abierta ? RanuraDeColor::acento : RanuraDeColor::textoSecundario);
    }

    // A child of this section since the constructor, as are the header and its arrow, so Qt's
    // parent tree frees them.
    QWidget* cuerpo_;
    QPushButton* cabecera_;
    VistaDeIcono* flecha_;
};

// Makes one line per entry of `listaDeAtajos`: a shortcut added to that list appears in the help
// without a change here.
QWidget* tablaDeAtajos(QWidget* padre) {
    auto* w = new QWidget(padre);
    w->setObjectName(QStringLiteral("ayuda-atajos-tabla"));
    auto* col = new QVBoxLayout(w);
    col->setSpacing(6);
    for (const auto& [teclas, descripcion] : listaDeAtajos()) {
        auto* fila = new QHBoxLayout();
        auto* d = parrafo(descripcion, w, 12, true);
        // The description takes the spare width, which pushes the keys against the right edge.
        fila->addWidget(d, 1);
        auto* t = piezas::etiqueta(teclas, 12, w, 600);
        t->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        fila->addWidget(t);
        col->addLayout(fila);
    }
    return w;
}

// The notifier's switch, turned to what the notifier holds once the change was applied.
QCoro::Task<void> cambiarAvisos(QPointer<QAbstractButton> interruptor, DesktopNotifier* notificador, bool valor) {
    auto cambio = notificador->setActivadas(valor);
    co_await cambio;
    // The dialog can be closed during the wait, and the switch goes with it; the guarded pointer
    // is then null.
    if (!interruptor) co_return;
    // Without the blocker, a correction would start a new change. If the user turns it on and the
    // notifier stays off, `setChecked(false)` would emit `toggled(false)` and call this coroutine
    // again.
    const QSignalBlocker quieto(interruptor);
    interruptor->setChecked(notificador->activadas());
}

}  // namespace

// Opens the card and stays suspended until the layer gives its result, so a caller that awaits it
// resumes after the dialog. The other two dialogs here follow the same pattern.
QCoro::Task<void> WorkspaceDialogs::showHelp(QWidget* context) {
    CapaModal::Opciones o;
    o.ancho = 368;  // the content's 320 and the card's margins
    o.clave = QStringLiteral("dialogo-ayuda");
    auto constructor = [](QWidget* tarjeta) -> QWidget* {
        Armazon a = armazon(tarjeta, QStringLiteral("Ayuda de Tolvan"), QStringLiteral("Cerrar"),
                            QStringLiteral("ayuda-cerrar"));
        // The table is first a child of the root and then moves into the section, whose
        // constructor takes it over.
        a.contenido->addWidget(new SeccionPlegable(QStringLiteral("Atajos de teclado"), QStringLiteral("ayuda-atajos"),
                                                   tablaDeAtajos(a.raiz), a.raiz));
        a.contenido->addWidget(new SeccionPlegable(
            QStringLiteral("¿Cómo crear un grupo de trabajo?"), QStringLiteral("ayuda-grupo"),
            parrafo(
                QStringLiteral("Tocá \"Nuevo chat\", elegí \"Nuevo grupo de trabajo\", ponele un nombre y marcá los "
                               "contactos que querés invitar."),
                a.raiz),
            a.raiz));
        a.contenido->addWidget(new SeccionPlegable(
            QStringLiteral("¿Cómo enviar notas de voz?"), QStringLiteral("ayuda-voz"),
            parrafo(QStringLiteral("Mantené apretado el micrófono de la barra de escritura para grabar. Deslizá a la "
                                   "izquierda para cancelar o soltá para enviar."),
                    a.raiz),
            a.raiz));
        return a.raiz;
    };
    CapaModal* capa = CapaModal::abrir(context, std::move(o), constructor);
    auto espera = capa->resultado();
    co_await espera;
}

QCoro::Task<void> WorkspaceDialogs::showThemeSettings(QWidget* context, ThemeController* temas) {
    // Without a controller from the caller, the shared one is used. The rows keep a reference to
    // it, so it has to outlive the dialog.
    ThemeController& t = temas ? *temas : themeController();
    CapaModal::Opciones o;
    o.ancho = 360;
    o.clave = QStringLiteral("dialogo-tema");
    auto constructor = [&t](QWidget* tarjeta) -> QWidget* {
        Armazon a = armazon(tarjeta, QStringLiteral("Tema"), QStringLiteral("Listo"), QStringLiteral("tema-listo"));
        static const NombreDeIcono kIconos[] = {"light_mode", "dark_mode", "contrast", "brightness_auto"};
        int i = 0;
        for (const TemaTolvan tema : todosLosTemas()) {
            auto* marca = new VistaDeIcono("check", 20, RanuraDeColor::acento);
            auto* fila = new FilaDeAccion(kIconos[i++], etiquetaDe(tema), a.raiz, false, marca, 14);
            fila->setObjectName(QStringLiteral("tema-") + claveDe(tema));
            // The tick and the icon's colour follow the choice, also when it changes elsewhere.
            auto pintar = [fila, marca, tema, &t] {
                const bool elegido = t.tema() == tema;
                // Unchosen, the tick is clear but keeps its place, so the rows' texts stay aligned.
                marca->setColor(elegido ? std::nullopt : std::optional<QColor>(Qt::transparent));
                fila->setProperty("elegido", elegido);
                // The tick is only visual, so the choice is also given as a description for screen
                // readers.
                fila->setAccessibleDescription(elegido ? QStringLiteral("elegido") : QString());
                fila->setIconoEnAcento(elegido);
            };
            // `cambiado` tells only of later changes, so the opening state is painted directly.
            pintar();
            // The row is the context object: the connection ends when the row is destroyed, though
            // the controller lives on.
            QObject::connect(&t, &ThemeController::cambiado, fila, pintar);
            // The click only hands over the theme. The ticks move through `cambiado`, to which
            // each row is connected, so the row that loses the choice is repainted as well.
            QObject::connect(fila, &FilaDeAccion::clicked, fila, [tema, &t] { t.setTema(tema); });
            a.contenido->addWidget(fila);
        }
        return a.raiz;
    };
    CapaModal* capa = CapaModal::abrir(context, std::move(o), constructor);
    auto espera = capa->resultado();
    co_await espera;
}

QCoro::Task<void> WorkspaceDialogs::showNotificationsSettings(QWidget* context, DesktopNotifier* notificador) {
    // A guarded pointer, because the notifier may go while the card is open. It can also be null
    // from the start, which the builder treats like a notifier that is not accepted.
    QPointer<DesktopNotifier> n = notificador ? notificador : notificadorDeEscritorio();
    CapaModal::Opciones o;
    o.ancho = 400;
    o.clave = QStringLiteral("dialogo-notificaciones");
    auto constructor = [n](QWidget* tarjeta) -> QWidget* {
        Armazon a = armazon(tarjeta, QStringLiteral("Notificaciones"), QStringLiteral("Listo"),
                            QStringLiteral("notificaciones-listo"));
        // A switch is offered only when notifications can be shown; otherwise a text explains what
        // happens in their place.
        if (!n || !n->aceptadas()) {
            auto* aviso = parrafo(QStringLiteral("Este equipo no está mostrando las notificaciones de Tolvan. Mientras "
                                                 "tanto, el ícono de la bandeja se marca cuando llega un mensaje."),
                                  a.raiz);
            aviso->setObjectName(QStringLiteral("notificaciones-no-disponibles"));
            a.contenido->addWidget(aviso);
        } else {
            auto* interruptor = new Interruptor();
            interruptor->setObjectName(QStringLiteral("notificaciones-escritorio"));
            interruptor->setAccessibleName(QStringLiteral("Notificaciones de escritorio"));
            // Set before `toggled` is connected, so showing the stored value does not count as a
            // change by the user.
            interruptor->setChecked(n->activadas());
            QObject::connect(interruptor, &Interruptor::toggled, interruptor, [interruptor, n](bool valor) {
                if (n) cambiarAvisos(interruptor, n, valor);
            });
            auto* fila = new FilaDeAccion(
                "notifications",
                QStringLiteral(
                    "Notificaciones de escritorio\nAvisar los mensajes nuevos cuando Tolvan no está en primer "
                    "plano"),
                a.raiz, false, interruptor, 14);
            fila->setObjectName(QStringLiteral("fila-notificaciones-escritorio"));
            // A click on the row becomes a click on the switch, so both ways reach the same
            // `toggled` handler.
            QObject::connect(fila, &FilaDeAccion::clicked, interruptor, &Interruptor::click);
            a.contenido->addWidget(fila);
        }
        auto* nota = parrafo(QStringLiteral("Para dejar de recibir avisos de un chat, usá «Silenciar» en su menú."),
                             a.raiz, 12, true);
        nota->setContentsMargins(0, 8, 0, 0);
        a.contenido->addWidget(nota);
        return a.raiz;
    };
    CapaModal* capa = CapaModal::abrir(context, std::move(o), constructor);
    auto espera = capa->resultado();
    co_await espera;
}

}  // namespace tolvan
