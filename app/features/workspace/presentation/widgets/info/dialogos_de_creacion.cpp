// The creation dialogs of WorkspaceDialogs: a work group from a name and chosen contacts, and
// a contact typed by hand (the workspace without a server).

#include "features/workspace/presentation/widgets/info/workspace_dialogs.h"

#include "core/ui/menus/capa_modal.h"
#include "core/ui/theme/tolvan_colors.h"
#include "core/ui/toast/toaster.h"
#include "features/workspace/presentation/controllers/workspace_controller.h"
#include "features/workspace/presentation/widgets/info/piezas_de_info.h"
#include "features/workspace/presentation/viewmodels/reglas_de_info.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace tolvan {

namespace {

// Makes the buttons of both forms. `estilo` is "texto" for cancelling and "relleno" for the main
// action, and `clave` becomes the object name.
QPushButton* botonDeFormulario(const QString& texto, const QString& clave, const char* estilo, QWidget* padre) {
    auto* b = new QPushButton(texto, padre);
    b->setObjectName(clave);
    b->setProperty("estilo", QString::fromLatin1(estilo));
    b->setCursor(Qt::PointingHandCursor);
    return b;
}

// A labelled text field: the label above, the field with its hint below; the program's one
// field, 44 high (a shorter one loses its rounded ends to the style).
QLineEdit* campoConRotulo(QVBoxLayout* col, QWidget* padre, const QString& rotulo, const QString& pista,
                          const QString& clave) {
    col->addWidget(piezas::etiqueta(rotulo, 12, padre, 600, true));
    auto* campo = new QLineEdit(padre);
    campo->setObjectName(clave);
    campo->setPlaceholderText(pista);
    // The label above is a separate widget with no link to the field, so the field needs its own
    // name for assistive tools.
    campo->setAccessibleName(rotulo);
    campo->setMinimumHeight(44);
    col->addWidget(campo);
    return campo;
}

// Without a toaster for the caller's window the message is dropped; the forms still refuse the
// input or stay open as they would otherwise.
void toastDeError(std::optional<Toaster> toaster, const QString& texto) {
    if (!toaster) return;
    OpcionesDeToast t;
    t.error = true;
    toaster->mostrar(texto, t);
}

// The box of contacts to tick, 180 high, rounded, in the raised colour.
class CajaDeContactos : public QScrollArea {
public:
    explicit CajaDeContactos(QWidget* parent) : QScrollArea(parent) {
        setObjectName(QStringLiteral("grupo-contactos"));
        setFixedHeight(180);
        // Lets the list take the width of the box, and its height when there are few contacts;
        // without it the list would stay at its own size.
        setWidgetResizable(true);
        setFrameShape(QFrame::NoFrame);
        // The viewport must not fill itself, or its square corners would show around the rounded
        // panel.
        viewport()->setAutoFillBackground(false);
    }

protected:
    void paintEvent(QPaintEvent* event) override {
        const TolvanColors c = TolvanColorsX::colors(this);
        // A scroll area receives the paint events of its viewport here, so the painter has to be
        // opened on the viewport and not on the widget itself.
        QPainter p(viewport());
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(c.divisor, 1));
        p.setBrush(c.superficieAlta);
        // A pen 1 wide is centred on its path. Moved in by half a pixel, a box 300 wide has its
        // edges at 0.5 and 299.5, and the line covers whole pixels instead of being cut at the
        // border.
        p.drawRoundedRect(QRectF(viewport()->rect()).adjusted(0.5, 0.5, -0.5, -0.5), 12, 12);
        QScrollArea::paintEvent(event);
    }
};

// The create-group form. The chosen contacts are kept by their key (the id), never by name.
class CrearGrupo : public QWidget {
public:
    // Builds the form from top to bottom and connects it. The contacts are read once, here, so the
    // list stays as it was when the dialog opened.
    CrearGrupo(WorkspaceController& controller, std::optional<Toaster> toaster, QWidget* parent)
        : QWidget(parent), controller_(controller), toaster_(std::move(toaster)) {
        setObjectName(QStringLiteral("crear-grupo"));
        auto* col = new QVBoxLayout(this);
        col->setContentsMargins(24, 24, 24, 12);
        col->setSpacing(8);
        col->addWidget(piezas::etiqueta(QStringLiteral("Nuevo grupo de trabajo"), 20, this, 700));
        col->addSpacing(4);
        nombre_ = campoConRotulo(col, this, QStringLiteral("Nombre del grupo de trabajo"),
                                 QStringLiteral("Ej. Equipo de Frontend"), QStringLiteral("grupo-nombre-campo"));
        col->addSpacing(8);
        col->addWidget(piezas::etiqueta(QStringLiteral("Miembros"), 13, this, 600));
        auto* caja = new CajaDeContactos(this);
        auto* lista = new QWidget(caja);
        lista->setAutoFillBackground(false);
        auto* filas = new QVBoxLayout(lista);
        filas->setContentsMargins(12, 6, 12, 6);
        filas->setSpacing(0);
        for (const auto& contacto : contactosParaElegir(controller_)) {
            auto* marca = new QCheckBox(contacto.nombre, lista);
            // The key goes into the object name as well, so two contacts with the same name still
            // have distinct boxes.
            marca->setObjectName(QStringLiteral("grupo-miembro-") + contacto.clave);
            marca->setMinimumHeight(36);
            marca->setCursor(Qt::PointingHandCursor);
            // The key is copied into the handler, because `contacto` lasts only for one turn of
            // the loop.
            connect(marca, &QCheckBox::toggled, this, [this, clave = contacto.clave](bool elegido) {
                if (elegido)
                    elegidos_.insert(clave);
                else
                    elegidos_.remove(clave);
            });
            filas->addWidget(marca);
        }
        // Takes the spare height, so a short list stays at the top of the box.
        filas->addStretch(1);
        caja->setWidget(lista);
        // `QScrollArea::setWidget` turns the automatic fill on, so it has to be switched off after
        // that call and not only before it.
        lista->setAutoFillBackground(false);  // the panel paints its own background
        col->addWidget(caja);
        auto* acciones = new QHBoxLayout();
        acciones->setContentsMargins(0, 8, 0, 0);
        acciones->addStretch(1);
        auto* cancelar = botonDeFormulario(QStringLiteral("Cancelar"), QStringLiteral("grupo-cancelar"), "texto", this);
        crear_ = botonDeFormulario(QStringLiteral("Crear"), QStringLiteral("grupo-crear"), "relleno", this);
        acciones->addWidget(cancelar);
        acciones->addWidget(crear_);
        col->addLayout(acciones);
        connect(cancelar, &QPushButton::clicked, this, [this] {
            // Closes without a value, unlike the `cerrar(true)` that follows a successful
            // creation.
            if (CapaModal* capa = CapaModal::de(this)) capa->cerrar();
        });
        connect(crear_, &QPushButton::clicked, this, [this] { crear(); });
        // Enter goes through the button and not straight to `crear`: `click` does nothing on a
        // disabled button, so Enter is also held back while a creation runs.
        connect(nombre_, &QLineEdit::returnPressed, crear_, &QPushButton::click);
        nombre_->setFocus();
    }

private:
    // Checks the name, marks the form as busy and waits for `crearGrupoCon`, which gives back an
    // error text or nothing. Success closes the dialog; an error leaves it open with the name and
    // the ticks intact for another try.
    QCoro::Task<void> crear() {
        // Trimmed first, so a name of only spaces counts as empty. An empty selection of members
        // is not checked here.
        const QString nombre = nombre_->text().trimmed();
        if (nombre.isEmpty()) {
            toastDeError(toaster_, QStringLiteral("El nombre del grupo de trabajo no puede estar vacío."));
            co_return;
        }
        // One creation at a time: the button is disabled while it runs.
        if (creando_) co_return;
        ponerCreando(true);
        // The form can be destroyed during the wait. After it, members are reached only once this
        // pointer has been tested.
        QPointer<CrearGrupo> vivo(this);
        // A local copy, since the member would be gone with the form and the outcome still has to
        // be told.
        std::optional<Toaster> toaster = toaster_;
        auto creacion = crearGrupoCon(controller_, nombre, elegidos_);
        const std::optional<QString> error = co_await creacion;
        // No value means that the group was created.
        if (!error) {
            if (vivo)
                if (CapaModal* capa = CapaModal::de(vivo)) capa->cerrar(true);
            // Outside the test of `vivo`: the user hears of the new group even after closing the
            // dialog.
            if (toaster) toaster->mostrar(QStringLiteral("Grupo de trabajo \"%1\" creado.").arg(nombre));
            co_return;
        }
        // Only the error path frees the button; on success the form is closing, and freeing it
        // would allow a second group.
        if (vivo) vivo->ponerCreando(false);
        toastDeError(toaster, *error);
    }

    // Keeps the flag, the enabled state and the button's text in step, so they should be changed
    // only through here.
    void ponerCreando(bool creando) {
        creando_ = creando;
        crear_->setEnabled(!creando);
        crear_->setText(creando ? QStringLiteral("Creando…") : QStringLiteral("Crear"));
    }

    WorkspaceController& controller_;
    std::optional<Toaster> toaster_;
    QLineEdit* nombre_;
    QPushButton* crear_;
    // A set, so ticking and unticking in whatever order leaves each key at most once. The boxes'
    // handlers keep it current, and `crear` reads it without walking the list.
    QSet<QString> elegidos_;
    bool creando_ = false;
};

// The create-contact form; it closes with the contact once name and phone are typed.
QWidget* formularioDeContacto(QWidget* tarjeta, std::shared_ptr<std::optional<ContactoNuevo>> resultado,
                              std::optional<Toaster> toaster) {
    auto* w = new QWidget(tarjeta);
    w->setObjectName(QStringLiteral("crear-contacto"));
    auto* col = new QVBoxLayout(w);
    col->setContentsMargins(24, 24, 24, 12);
    col->setSpacing(8);
    col->addWidget(piezas::etiqueta(QStringLiteral("Nuevo contacto"), 20, w, 700));
    col->addSpacing(4);
    auto* nombre = campoConRotulo(col, w, QStringLiteral("Nombre completo"), QStringLiteral("Ej. Lucía Fernández"),
                                  QStringLiteral("contacto-nombre-campo"));
    auto* telefono = campoConRotulo(col, w, QStringLiteral("Teléfono"), QStringLiteral("Ej. +54 9 11 5555-5555"),
                                    QStringLiteral("contacto-telefono-campo"));
    // Only a hint for on-screen keyboards. It checks nothing, so letters from a physical keyboard
    // are still accepted.
    telefono->setInputMethodHints(Qt::ImhDialableCharactersOnly);
    auto* bio = campoConRotulo(col, w, QStringLiteral("Estado (bio)"), QStringLiteral("Ej. En el gimnasio"),
                               QStringLiteral("contacto-bio-campo"));
    // A starting text that the user may change or delete; the check on adding does not look at it.
    bio->setText(QStringLiteral("¡Hola! Estoy usando Tolvan."));
    auto* acciones = new QHBoxLayout();
    acciones->setContentsMargins(0, 8, 0, 0);
    acciones->addStretch(1);
    auto* cancelar = botonDeFormulario(QStringLiteral("Cancelar"), QStringLiteral("contacto-cancelar"), "texto", w);
    auto* agregar = botonDeFormulario(QStringLiteral("Agregar"), QStringLiteral("contacto-agregar"), "relleno", w);
    acciones->addWidget(cancelar);
    acciones->addWidget(agregar);
    col->addLayout(acciones);
    QObject::connect(cancelar, &QPushButton::clicked, w, [w] {
        if (CapaModal* capa = CapaModal::de(w)) capa->cerrar();
    });
    // Copies the field pointers and the shared result. The fields are children of `w`, which is
    // also the context of the connection, so the handler cannot run after they are gone.
    QObject::connect(agregar, &QPushButton::clicked, w, [=] {
        ContactoNuevo c{nombre->text().trimmed(), telefono->text().trimmed(), bio->text().trimmed()};
        // The texts are already trimmed, so a phone of "  " is refused too. The form stays open
        // with what was typed.
        if (c.name.isEmpty() || c.phone.isEmpty()) {
            toastDeError(toaster, QStringLiteral("Ingresá el nombre y el teléfono."));
            return;
        }
        *resultado = c;
        // The result is stored before closing, because closing is what wakes `showCreateContact`,
        // which reads it. The `true` tells this apart from a cancel.
        if (CapaModal* capa = CapaModal::de(w)) capa->cerrar(true);
    });
    nombre->setFocus();
    return w;
}

}  // namespace

QCoro::Task<void> WorkspaceDialogs::showCreateGroup(QWidget* context, WorkspaceController& controller) {
    // The toasts go to the window of the caller, also after the dialog closed.
    std::optional<Toaster> toaster = Toaster::maybeOf(context);
    CapaModal::Opciones o;
    o.ancho = 368;  // the content's 320 and the card's margins
    o.clave = QStringLiteral("dialogo-crear-grupo");
    // The controller is held by reference and the form uses it until it closes, so it has to
    // outlive the dialog.
    auto constructor = [&controller, toaster](QWidget* tarjeta) -> QWidget* {
        return new CrearGrupo(controller, toaster, tarjeta);
    };
    CapaModal* capa = CapaModal::abrir(context, std::move(o), constructor);
    auto espera = capa->resultado();
    // The value is not used: the form creates the group and reports the outcome itself.
    co_await espera;
}

// Gives back the typed contact, or nothing when the dialog was closed without one. This method
// does not store the contact; that is left to the caller.
QCoro::Task<std::optional<ContactoNuevo>> WorkspaceDialogs::showCreateContact(QWidget* context) {
    std::optional<Toaster> toaster = Toaster::maybeOf(context);
    // Shared between this coroutine and the form's handler, so the contact is still there after
    // the form has been destroyed.
    auto resultado = std::make_shared<std::optional<ContactoNuevo>>();
    CapaModal::Opciones o;
    o.ancho = 368;
    o.clave = QStringLiteral("dialogo-crear-contacto");
    auto constructor = [resultado, toaster](QWidget* tarjeta) -> QWidget* {
        return formularioDeContacto(tarjeta, resultado, toaster);
    };
    CapaModal* capa = CapaModal::abrir(context, std::move(o), constructor);
    auto espera = capa->resultado();
    const QVariant valor = co_await espera;
    // A cancel closes without a value, so `valor` is invalid and the caller gets nothing. The
    // second test keeps `*resultado` from being read while empty, even if the layer closed with a
    // value of its own.
    if (!valor.isValid() || !*resultado) co_return std::nullopt;
    if (toaster) {
        auto copia = *toaster;
        copia.mostrar(QStringLiteral("Contacto \"%1\" agregado con éxito.").arg((*resultado)->name));
    }
    co_return *resultado;
}

}  // namespace tolvan
