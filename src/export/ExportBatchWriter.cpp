// ExportBatchWriter.cpp
//
// The export's batches through an ordered hand-over: handed by the reading
// thread, completed by the fillers, taken in order by the writer thread,
// which stops taking at the first failure of its own.
#include "export/ExportBatchWriter.h"

#include <utility>

namespace {

// Without filler threads the batches are handed over complete: nothing fills
// them, not even the handing thread.
OrderedHandover<ExportBatch>::Fill HandoverFill(size_t fillers, const ExportBatchWriter::Fill& fill)
{
    if (fillers == 0 || !fill)
        return nullptr;
    return [fill](size_t filler, uint64_t, ExportBatch& batch, bool&) { return fill(filler, batch); };
}

// Without fillers, the one being written (the reader holds the one it
// reads). With them, one for each filler and three more, so that fillers
// and writer go on while a batch that takes longer to fill holds up the
// ones after it.
size_t MostInHandFor(size_t fillers)
{
    return fillers == 0 ? 1 : fillers + 3;
}

}  // namespace

ExportBatchWriter::ExportBatchWriter(std::function<void(ExportBatch&)> write, size_t fillers, Fill fill)
    : _write(std::move(write)), _mostInHand(MostInHandFor(fill ? fillers : 0)),
      // fill is copied, not moved: the arguments are tested for it in any order.
      _handover(OrderedHandover<ExportBatch>::Source::handed, fill ? fillers : 0, _mostInHand, HandoverFill(fillers, fill))
{
    _writer = std::thread([this] { RunWriter(); });
}

ExportBatchWriter::~ExportBatchWriter()
{
    Stop();
}

void ExportBatchWriter::Hand(ExportBatch batch)
{
    // Refused once the writing or a fill has failed: the export ends with
    // that failure once the reader hands over no more.
    _handover.Hand(std::move(batch));
}

std::string ExportBatchWriter::Finish()
{
    Stop();
    if (_failure)
        std::rethrow_exception(std::exchange(_failure, nullptr));
    return _handover.Status();
}

void ExportBatchWriter::Stop()
{
    if (!_writer.joinable())
        return;
    _handover.Close();
    _writer.join();
    _handover.End();
}

void ExportBatchWriter::RunWriter()
{
    ExportBatch batch;
    while (_handover.Take(batch)) {
        try {
            _write(batch);
        } catch (...) {
            // Thrown again by Finish; nothing is written after it.
            _failure = std::current_exception();
            _handover.GiveBack(std::move(batch));
            _handover.Stop();
            return;
        }
        _handover.GiveBack(std::move(batch));
    }
}
