// Grading one report against what the bench injected: right when its
// first findings name the injected parts (the kind too, and "intermittent"
// with a run and pages the fault was there in, for a fault that came and
// went), or name a set that, injected instead, gives the same read on
// every bus cycle of the run; misleading when the fault is caught (exit 1,
// or exit 3 with the frame test's line) but something else is named;
// passed when a board that reads differently from a healthy one passes;
// refused on any other exit. docs/coverage.md gives the rules in full.
#include <algorithm>
#include <cstdio>
#include <set>

#include "tools/grader/grader.h"

namespace {

// The parts of finding `f` that are not alternatives (or those that are).
std::vector<BenchNamedPart> primaries(const std::vector<BenchNamedPart>& named, int f,
                                      bool alternatives = false) {
    std::vector<BenchNamedPart> parts;
    for (const BenchNamedPart& p : named)
        if (p.finding == f && p.alternative == alternatives) parts.push_back(p);
    return parts;
}

// Where the report's kind stands for the bench's: a line that reads
// another address's bytes is the line stuck or open.
// The frame test's line names suspects, whatever their kind.
bool same_kind(const std::string& got, const std::string& want) {
    return want == "*" || got == want || (got == "aliased" && want == "stuck") || got == "suspect";
}

// The page register's bank bits as the frame test's line names them: any
// of them stuck, or bridged with another.
bool bank_bits_cover(const BenchNamedPart& got, const BenchNamedPart& want) {
    if (got.part != "page-register bits 5-7" || !want.card) return false;
    int a = -1, b = -1;
    if (sscanf(want.part.c_str(), "page-register bits %d and %d", &a, &b) == 2)
        return a >= 5 || b >= 5;
    return sscanf(want.part.c_str(), "page-register bit %d", &a) == 1 && a >= 5;
}

bool same_part(const BenchNamedPart& got, const BenchNamedPart& want) {
    if (bank_bits_cover(got, want)) return true;
    if (got.part != want.part || got.card != want.card) return false;
    if (want.kind == "cell")
        return got.cell_page == want.cell_page && got.cell_offset == want.cell_offset;
    return true;
}

// The injected part's chip named as a whole ("U4" for "A9 of U4"): the
// right chip, of the wrong kind.
bool same_chip(const BenchNamedPart& got, const BenchNamedPart& want) {
    return !got.card && !want.card && want.chip && got.chip == want.chip &&
           got.part == "U" + std::to_string(got.chip);
}

// Where a fault that came and went was there: the runs and the pages
// selected by the page-register writes of its window. `came_and_went`: the
// window closed before the run ended.
struct Window {
    bool came_and_went = false;
    std::set<int> runs, pages;
};

Window window_of(const GraderTruth& t, const GraderRun& run) {
    Window w;
    w.came_and_went = t.windowed && t.until_pages < run.page_writes;
    if (!w.came_and_went) return w;
    std::vector<int> runs = grader_page_runs(run.pages);
    for (uint64_t n = t.at_pages; n <= t.until_pages && n <= run.pages.size(); n++) {
        w.runs.insert(runs[n - 1]);
        w.pages.insert(run.pages[n - 1]);
    }
    return w;
}

// A finding's window: intermittent, in a run the fault was there in, and
// its pages (where it gives them) among those selected meanwhile. A fault
// that stayed is not intermittent; a delayed one may be called either.
bool window_named(const BenchNamedPart& got, const GraderTruth& t, const Window& w) {
    if (!w.came_and_went) return t.delayed || t.windowed || got.run == 0;
    if (got.run <= 0 || !w.runs.count(got.run)) return false;
    if (got.first_page < 0) return true;
    return w.pages.count(got.first_page) && w.pages.count(got.last_page);
}

// Whether `parts` (one finding's) are those of `t`: the same parts and no
// other, each of its kind; `parts_only`: whether they name one of its parts
// (or its chip) at all, of whatever kind.
bool names_fault(const std::vector<BenchNamedPart>& parts, const GraderTruth& t, const Window& w,
                 bool parts_only) {
    if (parts_only) {
        for (const BenchNamedPart& want : t.parts)
            for (const BenchNamedPart& got : parts)
                if (same_part(got, want) || same_chip(got, want)) return true;
        return false;
    }
    if (parts.size() != t.parts.size()) return false;
    for (const BenchNamedPart& want : t.parts) {
        bool found = false;
        for (const BenchNamedPart& got : parts) {
            if (!same_part(got, want)) continue;
            found = found || (same_kind(got.kind, want.kind) && window_named(got, t, w));
        }
        if (!found) return false;
    }
    return true;
}

std::string describe(const std::vector<BenchNamedPart>& parts) {
    std::string text;
    for (const BenchNamedPart& p : parts) {
        text += (text.empty() ? "" : " + ") + p.part + " (" + p.kind;
        if (p.run > 0) text += ", intermittent";
        text += ")";
    }
    return text.empty() ? "nothing" : text;
}

std::string words_text(const std::vector<std::string>& words) {
    std::string text;
    for (size_t i = 1; i < words.size(); i += 2) text += (text.empty() ? "" : " ") + words[i];
    return text;
}

}  // namespace

GraderGrade grader_grade(const GraderScenario& s, const GraderRun& run) {
    if (run.exit_code == 0) {
        GraderRun healthy = grader_run(grader_words_with(s, {}), &run);
        if (grader_same_reads(run, healthy))
            return {GRADE_RIGHT, HOW_UNSEEN, "passes: every read is a healthy card's"};
        return {GRADE_PASSED, HOW_OTHER, "passes, though reads differ from a healthy card's"};
    }
    // Exit 3 ends at the frame test, whose line names where to look.
    if (run.exit_code != 1 && run.exit_code != 3)
        return {GRADE_REFUSED, HOW_OTHER, "exit " + std::to_string(run.exit_code)};
    std::vector<GraderTruth> truth;
    std::string error;
    if (!grader_truth(s, truth, error)) return {GRADE_REFUSED, HOW_OTHER, "grader: " + error};
    std::vector<BenchNamedPart> named = bench_read_named_parts(run.output);
    std::vector<int> findings;
    for (const BenchNamedPart& p : named)
        if (std::find(findings.begin(), findings.end(), p.finding) == findings.end())
            findings.push_back(p.finding);
    std::vector<Window> windows;
    for (const GraderTruth& t : truth) windows.push_back(window_of(t, run));
    // The first findings, one for each fault, name the faults.
    size_t wanted = truth.size();
    std::vector<bool> matched(truth.size(), false);
    size_t first_findings = std::min(wanted, findings.size());
    std::vector<bool> finding_used(first_findings, false);
    size_t named_right = 0;
    for (size_t i = 0; i < first_findings; i++) {
        std::vector<BenchNamedPart> parts = primaries(named, findings[i]);
        for (size_t t = 0; t < truth.size(); t++) {
            if (matched[t] || !names_fault(parts, truth[t], windows[t], false)) continue;
            matched[t] = true;
            finding_used[i] = true;
            named_right++;
            break;
        }
    }
    if (named_right == wanted) return {GRADE_RIGHT, HOW_NAMED, "names the injected parts first"};
    // A fault whose removal leaves every read as it was never reached the
    // bus: nothing can name it, and a report needs no finding for it.
    size_t unseen = 0;
    for (size_t t = 0; t < truth.size() && truth.size() > 1; t++) {
        if (matched[t]) continue;
        std::vector<std::string> others;
        for (size_t u = 0; u < truth.size(); u++)
            if (u != t) others.insert(others.end(), {s.faults[2 * u], s.faults[2 * u + 1]});
        GraderRun without = grader_run(grader_words_with(s, others), &run);
        if (!without.ok || !grader_same_reads(run, without)) continue;
        matched[t] = true;
        unseen++;
    }
    wanted -= unseen;
    if (unseen && named_right >= wanted)
        return {GRADE_RIGHT, HOW_NAMED, "names the injected parts first (the others never showed)"};
    // Or each fault not named so is replaced by what one of the other first
    // findings names, the other injected faults kept: the same reads.
    size_t replaced = 0;
    std::string instead;
    for (size_t t = 0; t < truth.size() && truth.size() > 1; t++) {
        if (matched[t]) continue;
        std::vector<std::string> others;
        for (size_t u = 0; u < truth.size(); u++)
            if (u != t) others.insert(others.end(), {s.faults[2 * u], s.faults[2 * u + 1]});
        std::string window = windows[t].came_and_went
                                 ? "@pages=" + std::to_string(truth[t].at_pages) + "-" +
                                       std::to_string(truth[t].until_pages)
                                 : "";
        for (size_t i = 0; i < first_findings && !matched[t]; i++) {
            if (finding_used[i]) continue;
            std::vector<BenchNamedPart> parts;
            for (const BenchNamedPart& p : named)
                if (p.finding == findings[i] && !p.alternative &&
                    (p.run == 0 || window_named(p, truth[t], windows[t])))
                    parts.push_back(p);
            if (parts.empty()) continue;
            for (const auto& set : grader_replays(parts, findings[i] + 1, 8, window)) {
                std::vector<std::string> faults = others;
                faults.insert(faults.end(), set.begin(), set.end());
                GraderRun replay = grader_run(grader_words_with(s, faults), &run);
                if (!replay.ok || !grader_same_reads(run, replay)) continue;
                matched[t] = finding_used[i] = true;
                replaced++;
                instead += (instead.empty() ? "" : " ") + words_text(set);
                break;
            }
        }
    }
    if (named_right + replaced == wanted)
        return {GRADE_RIGHT, HOW_SAME_READS,
                "names " + instead + " for an injected fault: the same reads"};
    // Or the parts it names, injected instead, read the same on every cycle:
    // those of the first findings (one for each fault), then of them all. No
    // more faults than were injected, though: two chips "not driven" read
    // like one page-register bit whose alias is empty, and the fewest faults
    // that explain the reads are what a right report names.
    // A part named intermittent is injected with the window of a fault that
    // came and went, where the report's windows are within that one's.
    std::vector<std::string> suffixes = {""};
    for (size_t t = 0; t < truth.size(); t++) {
        if (!windows[t].came_and_went) continue;
        bool within = true;
        for (const BenchNamedPart& p : named)
            if (p.run > 0 && !p.alternative)
                within = within && window_named(p, truth[t], windows[t]);
        if (within)
            suffixes.push_back("@pages=" + std::to_string(truth[t].at_pages) + "-" +
                               std::to_string(truth[t].until_pages));
    }
    std::vector<std::vector<std::string>> sets;
    if (!findings.empty()) {
        for (const std::string& window : suffixes)
            for (int upto : {findings[std::min(wanted, findings.size()) - 1], findings.back()})
                for (const auto& set : grader_replays(named, upto + 1, 8, window))
                    if (std::find(sets.begin(), sets.end(), set) == sets.end()) sets.push_back(set);
    }
    std::string more;
    for (const std::vector<std::string>& faults : sets) {
        GraderRun replay = grader_run(grader_words_with(s, faults), &run);
        if (!replay.ok || !grader_same_reads(run, replay)) continue;
        if (faults.size() / 2 <= truth.size())
            return {GRADE_RIGHT, HOW_SAME_READS,
                    "names " + words_text(faults) + ": the same reads"};
        more = words_text(faults);
    }
    if (!more.empty())
        return {GRADE_MISLEADING, HOW_MORE_FAULTS,
                "more faults than were injected: " + more + " reads the same"};
    // Misleading: which way. Some of the injected faults named right but
    // not all; or an injected part named with the wrong kind; or neither.
    std::string first;
    bool wrong_kind = false, as_alternative = false;
    for (size_t i = 0; i < std::min(wanted, findings.size()); i++) {
        std::vector<BenchNamedPart> parts = primaries(named, findings[i]);
        std::vector<BenchNamedPart> others = primaries(named, findings[i], true);
        first += (first.empty() ? "" : "; ") + describe(parts);
        for (size_t t = 0; t < truth.size(); t++) {
            if (matched[t]) continue;
            wrong_kind = wrong_kind || names_fault(parts, truth[t], windows[t], true);
            as_alternative = as_alternative || names_fault(others, truth[t], windows[t], true);
        }
    }
    if (first.empty()) first = "nothing";
    if (named_right > 0)
        return {GRADE_MISLEADING, HOW_ONE_OF_TWO, "names only some of the faults right: " + first};
    if (wrong_kind)
        return {GRADE_MISLEADING, HOW_WRONG_KIND, "wrong kind: names " + first + " first"};
    if (as_alternative)
        return {GRADE_MISLEADING, HOW_AS_ALTERNATIVE,
                "wrong part first: names " + first + ", the injected part only after \", or\""};
    return {GRADE_MISLEADING, HOW_WRONG_PART, "wrong part: names " + first + " first"};
}
