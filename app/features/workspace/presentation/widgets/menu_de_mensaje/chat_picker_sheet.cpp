/*
 * Shows the forward picker and hands its result to a coroutine. The chosen chats live in the
 * picker, not in the rows: each toggle, search edit or controller change runs `_lista`, which
 * throws the rows away and makes them again from the controller, the search text and the choice. A
 * row therefore never changes its own look; it asks the picker to toggle, after its event is over.
 * Confirming copies the choice out and closes the layer with true, which wakes the coroutine
 * waiting in showChatPickerSheet.
 */
#include "features/workspace/presentation/widgets/menu_de_mensaje/chat_picker_sheet.h"

#include "core/ui/controles/user_avatar.h"
#include "core/ui/iconos/vista_de_icono.h"
#include "core/ui/menus/capa_modal.h"
#include "core/ui/theme/tolvan_colors.h"
#include "features/workspace/presentation/controllers/workspace_controller.h"
#include "features/workspace/presentation/widgets/info/piezas_de_info.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include <algorithm>
#include <memory>

namespace tolvan {
namespace {

// One chat of the list: avatar, name and the check circle; a tap toggles it, and so do Space
// and Enter once Tab reached it.
class FilaDeChat : public QWidget {
public:
    FilaDeChat(const ChatElegido& chat, bool marcado, ChatPicker* picker, QWidget* parent)
        : QWidget(parent), chat_(chat), picker_(picker) {
        // `_lista` finds a row again by this name after making the rows anew, so it must come from
        // the chat's id and not from its position.
        setObjectName(QStringLiteral("reenviar-chat-") + chat.id);
        setAccessibleName(chat.nombre);
        setCursor(Qt::PointingHandCursor);
        setFocusPolicy(Qt::StrongFocus);
        setMinimumHeight(56);
        auto* h = new QHBoxLayout(this);
        h->setContentsMargins(16, 6, 16, 6);
        h->setSpacing(12);
        DatosDeAvatar a;
        a.imageUrl = chat.fotoUrl;
        a.inicial = UserAvatar::inicialDe(chat.nombre);
        a.radius = 20;
        h->addWidget(new UserAvatar(a, this));
        h->addWidget(piezas::etiqueta(chat.nombre, 14, this, 600), 1);
        auto* check =
            new VistaDeIcono(marcado ? NombreDeIcono("check_circle") : NombreDeIcono("radio_button_unchecked"), 22,
                             marcado ? RanuraDeColor::acento : RanuraDeColor::textoSecundario, this);
        check->setObjectName(QStringLiteral("reenviar-check"));
        h->addWidget(check);
        // The mark is fixed for the life of the row, like the icon above; a toggle shows through
        // the new row that replaces this one.
        setProperty("marcado", marcado);
    }

protected:
    void mouseReleaseEvent(QMouseEvent* e) override {
        // Only a left button let go inside the row counts, so a press can be called off by
        // dragging out of it.
        if (e->button() != Qt::LeftButton || !rect().contains(e->position().toPoint())) return;
        alternarLuego();
    }
    void keyPressEvent(QKeyEvent* e) override {
        const bool elige = e->key() == Qt::Key_Space || e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter;
        if (!elige) {
            // Other keys go to the base class, which leaves them for the parent widgets.
            QWidget::keyPressEvent(e);
            return;
        }
        // A held key chooses once.
        if (!e->isAutoRepeat()) alternarLuego();
    }

private:
    void alternarLuego() {
        // The list is rebuilt by the toggle: this row goes, so the toggle runs after the event.
        QPointer<ChatPicker> picker = picker_;
        // A copy, because the row and its `chat_` may be gone when the queued call runs. The
        // picker is held by a QPointer and checked again then, as the sheet may have closed in
        // between.
        const ChatElegido chat = chat_;
        QMetaObject::invokeMethod(
            picker,
            [picker, chat] {
                if (picker) picker->_alternar(chat);
            },
            Qt::QueuedConnection);
    }

    ChatElegido chat_;
    QPointer<ChatPicker> picker_;
};

}  // namespace

QString textoDeConfirmar(int elegidos) {
    // With nothing chosen the label tells the user what to do. One gives "Enviar a 1 chat", three
    // give "Enviar a 3 chats".
    if (elegidos <= 0) return QStringLiteral("Elegí uno o más chats");
    return QStringLiteral("Enviar a %1 %2")
        .arg(elegidos)
        .arg(elegidos == 1 ? QStringLiteral("chat") : QStringLiteral("chats"));
}

ChatPicker::ChatPicker(WorkspaceController& controller, QString titulo, QString excluido, QWidget* parent)
    : QWidget(parent), controller_(controller), excluido_(std::move(excluido)) {
    setObjectName(QStringLiteral("reenviar-selector"));
    auto* v = new QVBoxLayout(this);
    v->setContentsMargins(0, 8, 0, 0);
    v->setSpacing(8);
    auto* t = piezas::etiqueta(titulo, 16, this, 700);
    t->setContentsMargins(16, 0, 16, 0);
    v->addWidget(t);
    campo_ = new QLineEdit(this);
    campo_->setObjectName(QStringLiteral("reenviar-buscar"));
    campo_->setAccessibleName(QStringLiteral("Buscar chat"));
    campo_->setPlaceholderText(QStringLiteral("Buscar chat…"));
    piezas::ponerLupa(campo_);
    auto* margen = new QHBoxLayout;
    margen->setContentsMargins(16, 0, 16, 0);
    margen->addWidget(campo_);
    v->addLayout(margen);
    // Each edit filters again from the whole list. The choice is untouched: a chat that the search
    // hides stays chosen and still counts in the button.
    connect(campo_, &QLineEdit::textChanged, this, [this](const QString& texto) {
        query_ = texto.toLower();
        _lista();
    });
    QScrollArea* scroll = piezas::desplazable(this);
    auto* contenido = new QWidget(scroll);
    filas_ = new QVBoxLayout(contenido);
    filas_->setContentsMargins(0, 0, 0, 0);
    filas_->setSpacing(0);
    scroll->setWidget(contenido);
    v->addWidget(scroll, 1);
    confirmar_ = new QPushButton(this);
    confirmar_->setObjectName(QStringLiteral("reenviar-confirmar"));
    confirmar_->setProperty("estilo", QStringLiteral("relleno"));
    confirmar_->setMinimumHeight(44);
    connect(confirmar_, &QPushButton::clicked, this, [this] {
        // `_lista` also disables the button when nothing is chosen; this check keeps confirmado()
        // from ever going out with an empty choice.
        if (!elegidos_.empty()) Q_EMIT confirmado();
    });
    auto* pie = new QHBoxLayout;
    pie->setContentsMargins(12, 12, 12, 12);
    pie->addWidget(confirmar_);
    v->addLayout(pie);
    // The controller is held by reference and must outlive the picker. With the picker as
    // receiver, Qt drops the connection when the picker is destroyed.
    connect(&controller_, &WorkspaceController::cambiado, this, &ChatPicker::_lista);
    // The first fill comes last because `_lista` uses the search field, the rows' layout and the
    // confirm button, which must all exist by now.
    _lista();
}

bool ChatPicker::_estaMarcado(const ChatElegido& chat) const {
    // ChatElegido's own == decides what is the same chat, here and when `_alternar` removes one.
    return std::find(elegidos_.begin(), elegidos_.end(), chat) != elegidos_.end();
}

// Adds at the end or removes, so the vector keeps the order of choosing. After A, B and C,
// toggling A twice gives B, C, A.
void ChatPicker::_alternar(const ChatElegido& chat) {
    if (_estaMarcado(chat)) {
        elegidos_.erase(std::remove(elegidos_.begin(), elegidos_.end(), chat), elegidos_.end());
    } else {
        elegidos_.push_back(chat);
    }
    _lista();
}

void ChatPicker::_lista() {
    QWidget* contenido = filas_->parentWidget();
    // The row the keyboard is on is made again: the keyboard stays on that chat's new row.
    QString filaConFoco;
    // This must be read before the rows are emptied, while the focused one still exists. Only a
    // row counts, being a direct child of the content: with the keyboard in the search field the
    // name stays empty and the focus is left where it is.
    if (QWidget* foco = QApplication::focusWidget(); foco && foco->parentWidget() == contenido)
        filaConFoco = foco->objectName();
    piezas::vaciar(filas_);
    const std::vector<ChatElegido> chats = chatsParaElegir(controller_, excluido_, query_);
    if (chats.empty()) {
        QString texto =
            query_.isEmpty() ? QStringLiteral("No tenés chats todavía.") : QStringLiteral("Ningún chat coincide.");
        // In server mode an empty list means little until the chats have arrived, so the loading
        // text replaces either of the other two.
        if (controller_.modoServidor() && !controller_.chatsCargados()) texto = QStringLiteral("Cargando chats…");
        auto* vacio = piezas::etiqueta(texto, 13, contenido, 400, true);
        vacio->setObjectName(QStringLiteral("reenviar-vacio"));
        vacio->setAlignment(Qt::AlignCenter);
        filas_->addWidget(vacio, 1);
    }
    // Tab goes from the search field down the rows, in their order, to the confirm button;
    // rows made again would otherwise come after the button.
    QWidget* anterior = campo_;
    for (const ChatElegido& chat : chats) {
        auto* fila = new FilaDeChat(chat, _estaMarcado(chat), this, contenido);
        filas_->addWidget(fila);
        QWidget::setTabOrder(anterior, fila);
        anterior = fila;
        // If the search or a change in the controller removed that chat, no row matches and no
        // focus is set here.
        if (!filaConFoco.isEmpty() && fila->objectName() == filaConFoco) {
            // A hidden row takes no focus: it is shown now rather than when the layout runs.
            fila->show();
            fila->setFocus(Qt::OtherFocusReason);
        }
    }
    // Closes the chain at the button; with no rows `anterior` is still the search field, so Tab
    // goes straight from it to the button.
    QWidget::setTabOrder(anterior, confirmar_);
    // The stretch takes the spare height, so a few rows stay together at the top.
    filas_->addStretch(1);
    // Counts the whole choice, including chats that the current search hides.
    const int n = static_cast<int>(elegidos_.size());
    confirmar_->setText(textoDeConfirmar(n));
    confirmar_->setAccessibleName(textoDeConfirmar(n));
    confirmar_->setEnabled(n > 0);
}

QCoro::Task<std::optional<std::vector<ChatElegido>>> showChatPickerSheet(QWidget* context,
                                                                         WorkspaceController& controller,
                                                                         QString excluido) {
    // Shared between the confirm handler, which fills it, and this coroutine, which reads it after
    // the wait, so the choice does not depend on the picker still being alive.
    auto elegidos = std::make_shared<std::vector<ChatElegido>>();
    CapaModal::Opciones o;
    o.forma = CapaModal::Forma::hoja;
    o.clave = QStringLiteral("hoja-reenviar");
    o.asa = true;
    o.altoCompleto = true;
    // Three quarters of the window's height, taken once on opening: a window of 800 px gives a
    // picker of 600. The height stays fixed, so it does not jump as the search shortens the list.
    const int alto = static_cast<int>((context->window() ? context->window()->height() : 600) * 0.75);
    QPointer<WorkspaceController> c(&controller);
    auto constructor = [c, excluido, elegidos, alto](QWidget* tarjeta) -> QWidget* {
        auto* picker = new ChatPicker(*c, QStringLiteral("Reenviar a…"), excluido, tarjeta);
        picker->setFixedHeight(alto);
        // The choice is copied before the layer is closed: closing with true is what ends the wait
        // below, and the result must be in place by then.
        QObject::connect(picker, &ChatPicker::confirmado, picker, [picker, elegidos] {
            *elegidos = picker->elegidos();
            if (CapaModal* capa = CapaModal::de(picker)) capa->cerrar(true);
        });
        return picker;
    };
    CapaModal* capa = CapaModal::abrir(context, std::move(o), constructor);
    auto espera = capa->resultado();
    const QVariant valor = co_await espera;
    // Any closing that does not carry true gives no value, even when chats had been marked; the
    // caller therefore gets either nothing or a list with at least one chat.
    if (!valor.toBool() || elegidos->empty()) co_return std::nullopt;
    co_return *elegidos;
}

}  // namespace tolvan
