#pragma once

#include "ConversionPass.h"

namespace tarnex {

class JobListModel;

// The job list as the worker thread reaches it: every call is carried out on the model's (the
// UI) thread while the worker waits, so the model is never touched from two threads.
class ModelJobRows : public JobRows {
public:
    explicit ModelJobRows(JobListModel* model) : m_model(model) {}

    void StartPass() override;
    std::optional<JobCells> BeginNextRow() override;
    void FinishRow(int statusText) override;

private:
    template <typename Call>
    void OnUiThread(Call call);

    JobListModel* m_model;
};

}  // namespace tarnex
