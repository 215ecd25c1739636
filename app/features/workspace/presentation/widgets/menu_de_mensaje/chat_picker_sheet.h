#pragma once

// The forward picker: a bottom sheet in which the user chooses one or more chats, the chat
// being viewed left out. The chosen chats come back in the order they were chosen, only when
// the user confirms.

#include "features/workspace/presentation/viewmodels/chats_para_elegir.h"

#include <QString>
#include <QWidget>
#ifndef Q_MOC_RUN
#include <qcoro/qcorotask.h>
#endif

#include <optional>
#include <vector>

class QLabel;
class QLineEdit;
class QPushButton;
class QVBoxLayout;

namespace tolvan {

class WorkspaceController;

// The confirm button's label for that many chosen chats.
QString textoDeConfirmar(int elegidos);

// The sheet's content.
class ChatPicker : public QWidget {
    Q_OBJECT

public:
    ChatPicker(WorkspaceController& controller, QString titulo, QString excluido, QWidget* parent = nullptr);

    const std::vector<ChatElegido>& elegidos() const { return elegidos_; }
    void _alternar(const ChatElegido& chat);
    bool _estaMarcado(const ChatElegido& chat) const;
    QLineEdit* campo() const { return campo_; }
    QPushButton* confirmar() const { return confirmar_; }

Q_SIGNALS:
    void confirmado();

private:
    void _lista();

    WorkspaceController& controller_;
    QString excluido_;
    QString query_;
    std::vector<ChatElegido> elegidos_;
    QLineEdit* campo_ = nullptr;
    QVBoxLayout* filas_ = nullptr;
    QPushButton* confirmar_ = nullptr;
};

// Opens the sheet; the chosen chats once confirmed, none when dismissed.
QCoro::Task<std::optional<std::vector<ChatElegido>>> showChatPickerSheet(QWidget* context,
                                                                         WorkspaceController& controller,
                                                                         QString excluido);

}  // namespace tolvan
