#pragma once

// The sheet "Charlar con…" of the new-chat page: the agents the user may write to (loaded
// from the server; a spinner meanwhile, "No tenés agentes habilitados todavía." when there are
// none) and the row that starts a chat through an outside access link. Tapping a row closes
// the sheet with the choice; the main screen acts on it.

#include <QWidget>
#ifndef Q_MOC_RUN
#include <qcoro/qcorotask.h>
#endif

#include <optional>
#include <vector>

class QVBoxLayout;

namespace tolvan {

class WorkspaceController;
struct AgenteParaCharlar;

class HojaDeAgentes : public QWidget {
    Q_OBJECT
public:
    explicit HojaDeAgentes(WorkspaceController& controller, QWidget* parent = nullptr);

    bool cargando() const { return cargando_; }

Q_SIGNALS:
    void agenteElegido(const QString& id, const QString& nombre);
    void accesoExternoPedido();

private:
    QCoro::Task<void> cargar(WorkspaceController& controller);
    void mostrar(const std::vector<AgenteParaCharlar>& agentes);

    QVBoxLayout* lista_ = nullptr;
    bool cargando_ = true;
};

// What the sheet closed with.
struct EleccionDeAgente {
    bool accesoExterno = false;
    QString id;      // the agent's id (may be empty)
    QString nombre;  // the agent's name, "Agente" when it has none
};

// Opens the sheet; nothing when it was dismissed.
QCoro::Task<std::optional<EleccionDeAgente>> elegirAgenteParaCharlar(QWidget* contexto,
                                                                     WorkspaceController& controller);

}  // namespace tolvan
