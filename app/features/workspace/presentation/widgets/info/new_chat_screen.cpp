/*
 * Lays out the page as a fixed top bar over one scroll area and fills in the contact rows.
 * mostrarContactos throws the rows away and builds them again from the controller and the current
 * search text. It runs once at the end of the constructor, directly on a change of the search
 * text, and through a queued call when the controller reports a change. Taps on an action or a
 * contact leave as signals, while the back button asks the navigator to close the page.
 */
#include "features/workspace/presentation/widgets/info/new_chat_screen.h"

#include "core/ui/navigation/navigator.h"
#include "core/ui/theme/tolvan_colors.h"
#include "features/workspace/presentation/controllers/workspace_controller.h"
#include "features/workspace/presentation/widgets/info/piezas_de_info.h"

#include <QAction>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPointer>
#include <QScrollArea>
#include <QVBoxLayout>

namespace tolvan {

// The controller is kept by reference and read before the constructor returns. campo_ and
// contactos_ get their values here, so both must be set before the closing call to
// mostrarContactos.
NewChatScreen::NewChatScreen(WorkspaceController& controller, QWidget* parent)
    : QWidget(parent), controller_(controller) {
    setObjectName(QStringLiteral("nuevo-chat"));
    auto* columna = new QVBoxLayout(this);
    columna->setContentsMargins(0, 0, 0, 0);
    columna->setSpacing(0);
    auto* barra = new BarraDePagina(QStringLiteral("Nuevo chat"), QStringLiteral("Atrás"), this);
    connect(barra, &BarraDePagina::alVolver, this, [this] { cerrarSiSigueAbierta(this); });
    columna->addWidget(barra);

    // One scrolling list: the search field, the actions, the section label and the contacts.
    auto* scroll = piezas::desplazable(this);
    auto* lista = new QWidget(scroll);
    lista->setObjectName(QStringLiteral("nuevo-chat-lista"));
    auto* col = new QVBoxLayout(lista);
    col->setContentsMargins(0, 0, 0, 24);
    col->setSpacing(0);

    campo_ = new QLineEdit(lista);
    campo_->setObjectName(QStringLiteral("nuevo-chat-buscar"));
    campo_->setPlaceholderText(QStringLiteral("Buscar un nombre…"));
    campo_->setAccessibleName(QStringLiteral("Buscar un nombre"));
    piezas::ponerLupa(campo_);
    // Starts from the field's own font, so family and weight stay and just the size changes.
    QFont f = campo_->font();
    f.setPixelSize(14);
    campo_->setFont(f);
    auto* margen = new QVBoxLayout();
    margen->setContentsMargins(12, 12, 12, 6);
    margen->addWidget(campo_);
    col->addLayout(margen);
    // The page is opened to look for someone: the keyboard the navigator gives the page goes
    // into the search, so a name typed at once is not lost.
    setFocusProxy(campo_);

    // Builds one action row and ties its click to the signal passed as a member pointer. The outer
    // lambda may capture by reference because it is used inside the constructor alone; the inner
    // one outlives it and therefore copies senal. FilaDeAccion rounds the size 14.5 to 15 px.
    auto accion = [&](NombreDeIcono glifo, const QString& texto, const QString& clave, auto senal) {
        auto* fila = new FilaDeAccion(glifo, texto, lista, false, nullptr, 14.5);
        fila->setObjectName(clave);
        connect(fila, &FilaDeAccion::clicked, this, [this, senal] { Q_EMIT(this->*senal)(); });
        col->addWidget(fila);
    };
    accion("group_add", QStringLiteral("Nuevo grupo de trabajo"), QStringLiteral("nuevo-chat-grupo"),
           &NewChatScreen::alNuevoGrupo);
    accion("person_add", QStringLiteral("Nuevo contacto"), QStringLiteral("nuevo-chat-contacto"),
           &NewChatScreen::alNuevoContacto);
    accion("link", QStringLiteral("Crear link de acceso"), QStringLiteral("nuevo-chat-link"),
           &NewChatScreen::alCrearLink);
    accion("smart_toy", QStringLiteral("Charlar con un agente"), QStringLiteral("nuevo-chat-agentes"),
           &NewChatScreen::alCharlarConAgente);

    // An empty 24 px band that draws nothing itself: paintEvent looks it up by this object name
    // and paints the line, so the two names must stay equal.
    auto* divisor = new QFrame(lista);
    divisor->setObjectName(QStringLiteral("nuevo-chat-divisor"));
    divisor->setFixedHeight(24);
    col->addWidget(divisor);
    auto* rotulo = piezas::rotuloDeSeccion(QStringLiteral("CONTACTOS EN TOLVAN"), lista, true);
    rotulo->setContentsMargins(16, 0, 0, 8);
    col->addWidget(rotulo);
    contactos_ = new QVBoxLayout();
    contactos_->setSpacing(0);
    col->addLayout(contactos_);
    col->addStretch(1);
    scroll->setWidget(lista);
    // Has to come after setWidget, which switches the automatic fill on; in the other order the
    // list would cover the background and the divider line painted by the page.
    lista->setAutoFillBackground(false);  // the panel paints its own background
    columna->addWidget(scroll, 1);

    // The slot drops the signal's text argument and reads the field again. It can rebuild at once,
    // since the field is not among the widgets that get deleted.
    connect(campo_, &QLineEdit::textChanged, this, &NewChatScreen::mostrarContactos);
    // After the turn: a change may come while a contact row is being tapped.
    connect(&controller_, &WorkspaceController::cambiado, this, [this] {
        // Several changes in one turn share one rebuild: of three signals in a row the first
        // queues the call and the other two stop here.
        if (pendiente_) return;
        pendiente_ = true;
        QMetaObject::invokeMethod(
            this,
            [this, vivo = QPointer<WorkspaceController>(&controller_)] {
                // Cleared before the early return below; left set, it would block the rebuild for
                // later changes.
                pendiente_ = false;
                // A controller that went (or ended its session) meanwhile is not read.
                if (!vivo || vivo->disposed()) return;
                mostrarContactos();
            },
            Qt::QueuedConnection);
    });
    mostrarContactos();
}

// Paints the background for the whole page; the list shows it through because the scroller and its
// content are not filled. The line's position is mapped from the band at each paint, so it follows
// the scrolling: a band whose top is at y 300 gets its line at 312.
void NewChatScreen::paintEvent(QPaintEvent*) {
    const TolvanColors c = TolvanColorsX::colors(this);
    QPainter p(this);
    p.fillRect(rect(), c.fondo);
    // The divider line in the middle of its 24-px band.
    if (auto* divisor = findChild<QFrame*>(QStringLiteral("nuevo-chat-divisor"))) {
        const QPoint centro = divisor->mapTo(this, QPoint(0, divisor->height() / 2));
        p.fillRect(QRect(0, centro.y(), width(), 1), c.divisor);
    }
}

// Deletes the old rows immediately, so it must not run inside a row's own click; that is why
// controller changes reach it through the queue.
void NewChatScreen::mostrarContactos() {
    piezas::vaciar(contactos_);
    // The field's parent is the scrolled widget, which has no member of its own; new rows become
    // its children.
    QWidget* padre = campo_->parentWidget();
    const auto contactos = contactosDelNuevoChat(controller_, campo_->text());
    // No contacts and no match for the search end in the same notice. It sits in contactos_ like a
    // row, so the next rebuild removes it.
    if (contactos.empty()) {
        auto* nada = piezas::etiqueta(QStringLiteral("No se encontraron contactos"), 11, padre, 400, true);
        nada->setObjectName(QStringLiteral("nuevo-chat-sin-contactos"));
        nada->setAlignment(Qt::AlignCenter);
        nada->setContentsMargins(24, 24, 24, 24);
        contactos_->addWidget(nada);
        return;
    }
    int i = 0;
    for (const auto& contacto : contactos) {
        FilaDePersona::Datos d;
        d.nombre = contacto.nombre;
        d.subtitulo = contacto.info;
        d.foto = contacto.foto;
        d.radio = 20;
        auto* fila = new FilaDePersona(d, padre);
        // Numbered by position in the filtered list, from 0, so the same contact can have another
        // number after a search.
        fila->setObjectName(QStringLiteral("nuevo-chat-contacto-%1").arg(i++));
        fila->setAccessibleName(contacto.nombre);
        // The contact is copied into the lambda because the list it comes from is gone when this
        // method returns.
        connect(fila, &FilaDePersona::clicked, this, [this, contacto] { Q_EMIT alElegirContacto(contacto); });
        contactos_->addWidget(fila);
    }
}

}  // namespace tolvan
