#pragma once

// The picker of the user's contacts to share into the open chat: a search field, the
// contacts that can be shared (never AI agents, never nameless ones) with a check each, and
// the send button. A dialog on wide windows, a bottom sheet otherwise.

#include "features/workspace/presentation/viewmodels/contactos_para_compartir.h"

#include <QString>
#include <QWidget>
#ifndef Q_MOC_RUN
#include <qcoro/qcorotask.h>
#endif

#include <optional>
#include <vector>

class QLineEdit;
class QPushButton;
class QVBoxLayout;

namespace tolvan {

class WorkspaceController;

class SelectorDeContactos : public QWidget {
    Q_OBJECT
public:
    explicit SelectorDeContactos(WorkspaceController& controller, QWidget* parent = nullptr);
    ~SelectorDeContactos() override;

    // The label of the send button for a number of chosen contacts.
    static QString textoDelBoton(int elegidos);

    void setConsulta(const QString& texto);
    void _alternar(const QString& clave);
    const std::vector<ContactoParaCompartir>& elegidos() const { return elegidos_; }
    // The keys of the rows shown, top to bottom.
    QStringList filas() const;

Q_SIGNALS:
    // The send button with at least one contact chosen (elegidos() holds them, in order).
    void enviar();

private:
    void _lista();

    WorkspaceController& controller_;
    QString consulta_;
    std::vector<ContactoParaCompartir> elegidos_;
    QLineEdit* buscar_ = nullptr;
    QWidget* cuerpo_ = nullptr;
    QVBoxLayout* filas_ = nullptr;
    QPushButton* boton_ = nullptr;
};

// Opens the picker; the chosen contacts, or nothing when it was dismissed.
QCoro::Task<std::optional<std::vector<ContactoParaCompartir>>> mostrarSelectorDeContactos(
    QWidget* contexto, WorkspaceController& controller);

}  // namespace tolvan
