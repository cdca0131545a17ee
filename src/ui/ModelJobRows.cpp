#include "ModelJobRows.h"

#include <QMetaObject>

#include "JobListModel.h"
#include "UiText.h"

namespace tarnex {

template <typename Call>
void ModelJobRows::OnUiThread(Call call) {
    QMetaObject::invokeMethod(m_model, call, Qt::BlockingQueuedConnection);
}

void ModelJobRows::StartPass() {
    OnUiThread([&] { m_model->StartPass(); });
}

std::optional<JobCells> ModelJobRows::BeginNextRow() {
    QString name;
    QString folder;
    bool begun = false;
    OnUiThread([&] { begun = m_model->BeginNextPassRow(name, folder); });
    if (!begun) {
        return std::nullopt;
    }
    return JobCells{ToNativePath(name), ToNativePath(folder)};
}

void ModelJobRows::FinishRow(int statusText) {
    OnUiThread([&] { m_model->FinishPassRow(statusText); });
}

}  // namespace tarnex
