#pragma once

// The system's open-file dialog for the work-log form: several files, images only or any,
// shown without a nested event loop; the files are read by the form.

#include "features/workspace/presentation/widgets/seguimiento/registrar_trabajo.h"

#include <QPointer>
#include <QWidget>

namespace tolvan {

class ElegidorDeAdjuntosDeEscritorio final : public ElegidorDeAdjuntos {
public:
    explicit ElegidorDeAdjuntosDeEscritorio(QWidget* ventana) : ventana_(ventana) {}
    QCoro::Task<std::vector<Elegido>> elegir(bool soloImagenes) override;

private:
    QPointer<QWidget> ventana_;
};

}  // namespace tolvan
