// SPDX-License-Identifier: GPL-3.0-or-later
//
// The benchmarks' main. JUCE's GUI runtime lives exactly as long as the run, in main: shut
// down by a static's destructor after main returns instead, it would delete JUCE's
// singletons through containers that other statics had already destroyed. A benchmark that
// reports an error (SkipWithError) makes the run fail, so that the suite's short run of
// every benchmark catches a broken one, not only a crash.

#include <benchmark/benchmark.h>
#include <juce_events/juce_events.h>

#include <iostream>
#include <memory>
#include <string>
#include <vector>

namespace
{
// The reporter --benchmark_format asks for, which also keeps the names of failed runs.
class FailureRecordingReporter : public benchmark::BenchmarkReporter
{
public:
    bool ReportContext(const Context& context) override
    {
        display->SetOutputStream(&GetOutputStream());
        display->SetErrorStream(&GetErrorStream());
        return display->ReportContext(context);
    }

    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const auto& run : runs)
            if (run.error_occurred)
                failed.push_back(run.benchmark_name() + ": " + run.error_message);

        display->ReportRuns(runs);
    }

    void Finalize() override { display->Finalize(); }

    std::vector<std::string> failed;

private:
    const std::unique_ptr<benchmark::BenchmarkReporter> display { benchmark::CreateDefaultDisplayReporter() };
};
} // namespace

int main(int argc, char** argv)
{
    const juce::ScopedJuceInitialiser_GUI juceRuntime;

    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;

    FailureRecordingReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();

    for (const auto& failure : reporter.failed)
        std::cerr << "failed: " << failure << '\n';

    return reporter.failed.empty() ? 0 : 1;
}
