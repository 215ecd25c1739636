#pragma once

// The picker of the user's contacts to share into the open chat: a search field, the
// contacts that can be shared (never AI agents, never nameless ones) with a check each, and
// the send button. A dialog on wide windows, a bottom sheet otherwise.

#include "core/json.h"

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

    // The contacts with a non-blank name that are not agents, copied, by lower-cased name.
    static JsonList compartibles(const JsonList& contactos);
    // `consulta` trimmed and in lower case: the name holds it, or the username holds it
    // without a leading "@", or the phone holds it, blanks removed on both sides.
    static bool coincide(const Json& contacto, const QString& consulta);
    // "<id>|<name>": tells apart contacts without an id by their name.
    static QString _clave(const Json& contacto);

    // The label of the send button for a number of chosen contacts.
    static QString textoDelBoton(int elegidos);

    void setConsulta(const QString& texto);
    void _alternar(const QString& clave);
    const JsonList& elegidos() const { return elegidos_; }
    // The keys of the rows shown, top to bottom.
    QStringList filas() const;

Q_SIGNALS:
    // The send button with at least one contact chosen (elegidos() holds them, in order).
    void enviar();

private:
    void _lista();

    WorkspaceController& controller_;
    QString consulta_;
    JsonList elegidos_;
    QLineEdit* buscar_ = nullptr;
    QWidget* cuerpo_ = nullptr;
    QVBoxLayout* filas_ = nullptr;
    QPushButton* boton_ = nullptr;
};

// Opens the picker; the chosen contacts, or nothing when it was dismissed.
QCoro::Task<std::optional<JsonList>> mostrarSelectorDeContactos(QWidget* contexto, WorkspaceController& controller);

}  // namespace tolvan
