/*
 * Searches users while text is typed and hands back the one chosen. The field feeds
 * `BuscadorConPausa`, whose changes make `reconstruir` redraw the spinner, the error and the rows
 * from its current state. Changes in the controller do the same, so the membership marks follow
 * the group while the dialog is open. `mostrarAgregarMiembro` wraps the widget in a modal layer
 * and turns its `elegida` signal into the result of a coroutine.
 */
#include "features/workspace/presentation/widgets/info/add_member_dialog.h"

#include "core/ui/deferred/indicador_de_carga.h"
#include "core/ui/menus/capa_modal.h"
#include "core/ui/theme/tolvan_colors.h"
#include "features/workspace/presentation/controllers/workspace_controller.h"
#include "features/workspace/presentation/widgets/info/piezas_de_info.h"
#include "features/workspace/presentation/viewmodels/reglas_de_info.h"

#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>

namespace tolvan {

// `buscador_` is built from `fuente_`, so `fuente_` must stay declared before it in the class:
// members are built in declaration order and destroyed in reverse.
AddMemberDialog::AddMemberDialog(WorkspaceController& controller, Clock& clock, QWidget* parent)
    : QWidget(parent),
      controller_(controller),
      fuente_(controller),
      // Each change that leaves enough text searches at once: there is no pause here.
      buscador_(std::make_unique<BuscadorConPausa>(fuente_, clock, 0)) {
    setObjectName(QStringLiteral("agregar-miembro"));
    auto* columna = new QVBoxLayout(this);
    columna->setContentsMargins(16, 16, 16, 16);
    columna->setSpacing(8);
    campo_ = new QLineEdit(this);
    campo_->setObjectName(QStringLiteral("agregar-miembro-buscar"));
    campo_->setPlaceholderText(QStringLiteral("Buscar usuario por @usuario o nombre…"));
    campo_->setAccessibleName(QStringLiteral("Buscar usuario"));
    piezas::ponerLupa(campo_);
    columna->addWidget(campo_);
    ruedita_ = new IndicadorDeCarga(this, clock);
    columna->addWidget(ruedita_, 0, Qt::AlignHCenter);
    error_ = piezas::etiqueta(QString(), 13, this);
    error_->setObjectName(QStringLiteral("agregar-miembro-error"));
    error_->setProperty("estilo", QStringLiteral("error"));
    error_->setWordWrap(true);
    columna->addWidget(error_);
    QScrollArea* scroll = piezas::desplazable(this);
    scroll_ = scroll;
    scroll->setMaximumHeight(400);
    lista_ = new QWidget(scroll);
    lista_->setObjectName(QStringLiteral("agregar-miembro-resultados"));
    filas_ = new QVBoxLayout(lista_);
    filas_->setContentsMargins(0, 0, 0, 0);
    filas_->setSpacing(0);
    filas_->addStretch(1);
    scroll->setWidget(lista_);
    lista_->setAutoFillBackground(false);  // the panel paints its own background
    columna->addWidget(scroll, 1);

    connect(campo_, &QLineEdit::textChanged, this, [this](const QString& t) { buscador_->ponerTexto(t); });
    connect(buscador_.get(), &BuscadorConPausa::cambiado, this, &AddMemberDialog::reconstruir);
    connect(&controller_, &WorkspaceController::cambiado, this, &AddMemberDialog::reconstruir);
    // Focus is asked for on a later turn, once the caller has finished building and showing the
    // dialog. With the field as context, the call is dropped if the field is gone by then.
    QTimer::singleShot(0, campo_, [c = campo_] { c->setFocus(); });
    // A first pass with no results hides the list, and the error too if there is none.
    reconstruir();
}

AddMemberDialog::~AddMemberDialog() = default;

// Rebuilds all rows from scratch instead of patching them, so no pointer to a row may be kept
// across calls.
void AddMemberDialog::reconstruir() {
    ruedita_->setVisible(buscador_->buscando());
    error_->setVisible(buscador_->error().has_value());
    error_->setText(buscador_->error().value_or(QString()));
    piezas::vaciar(filas_);
    // The dialog is only as tall as its content: no empty list under the field.
    scroll_->setVisible(!buscador_->resultados().empty());
    const QSet<QString> miembros = idsDeMiembrosActivos(controller_);
    for (const auto& p : buscador_->resultados()) {
        const bool yaEsta = miembros.contains(p.id);
        FilaDePersona::Datos d;
        d.nombre = p.name;
        d.subtitulo = p.username.isEmpty() ? QString() : QStringLiteral("@") + p.username;
        d.foto = p.avatarUrl;
        if (yaEsta) {
            d.final = QStringLiteral("Ya está");
        } else {
            d.iconoFinal = NombreDeIcono("add");
        }
        d.finalEnAcento = !yaEsta;
        auto* fila = new FilaDePersona(d, lista_);
        fila->setObjectName(QStringLiteral("agregar-miembro-") + p.id);
        // Members stay in the list, disabled and without a connection, so a search for one still
        // shows why that user can't be picked.
        fila->setEnabled(!yaEsta);
        // Captures the person by value: the search may replace its results while this row is still
        // on screen.
        if (!yaEsta) connect(fila, &FilaDePersona::clicked, this, [this, p] { Q_EMIT elegida(p); });
        filas_->addWidget(fila);
    }
    // The trailing stretch takes up the spare height, so a few rows stay together at the top.
    filas_->addStretch(1);
}

QCoro::Task<std::optional<PersonaEncontrada>> mostrarAgregarMiembro(QWidget* contexto, WorkspaceController& controller,
                                                                    Clock& clock) {
    // Shared between the dialog's slot and this coroutine: either may outlast the other, and the
    // value must survive the dialog.
    auto elegida = std::make_shared<std::optional<PersonaEncontrada>>();
    CapaModal::Opciones o;
    o.ancho = 420;
    o.radio = 16;
    o.clave = QStringLiteral("dialogo-agregar-miembro");
    // Holds references to the controller and the clock, which must outlive the dialog.
    auto constructor = [&controller, &clock, elegida](QWidget* tarjeta) -> QWidget* {
        auto* d = new AddMemberDialog(controller, clock, tarjeta);
        d->setMaximumHeight(520);
        QObject::connect(d, &AddMemberDialog::elegida, d, [d, elegida](const PersonaEncontrada& p) {
            *elegida = p;
            // The choice is stored before closing, because closing is what lets the waiting
            // coroutine go on and read it.
            if (CapaModal* capa = CapaModal::de(d)) capa->cerrar(true);
        });
        return d;
    };
    CapaModal* capa = CapaModal::abrir(contexto, std::move(o), constructor);
    auto espera = capa->resultado();
    const QVariant valor = co_await espera;
    // An invalid value means the layer closed without `cerrar(true)`, so there is no choice to
    // return.
    if (!valor.isValid()) co_return std::nullopt;
    co_return *elegida;
}

}  // namespace tolvan
