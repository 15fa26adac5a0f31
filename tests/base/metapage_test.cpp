#include "base/memory/metapage.h"

#include "base/memory/pagemanagernative.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <random>
#include <vector>

namespace {

constexpr uint32_t kPage = 4096;
constexpr uint32_t kSlotPages = 16;

struct Taken {
    uint8_t *pages;
    uint32_t count;
    MetaPage *from;
};

// Metapages over the slots of one committed piece, filed in a manager of
// their own; creation order is kept beside it for the plain oldest-first scan.
class MetaPages {
public:
    explicit MetaPages(uint32_t slots) : m_native(PageManagerNative::GetInstance()) {
        uint8_t *low, *high;
        m_native->GetAddressRange(&low, &high);
        manager.Init(low);
        piece = static_cast<uint8_t *>(m_native->Commit(slots * kSlotPages * kPage, false));
    }
    ~MetaPages() {
        while (MetaPage *meta = manager.Any()) manager.Remove(meta);
        if (piece) m_native->Release(piece);
    }

    // A metapage of pageCount free pages at the start of a slot.
    void Add(uint32_t slot, uint32_t pageCount) {
        auto meta = std::make_unique<MetaPage>();
        meta->osAddress = meta->first = piece + uint64_t(slot) * kSlotPages * kPage;
        meta->end = meta->first + pageCount * kPage;
        meta->pageCount = pageCount;
        meta->size = pageCount * kPage;
        meta->freePages.Init(kPage);
        meta->freePages.Insert(meta->first, pageCount);
        manager.Add(meta.get());
        m_oldestFirst.push_back(meta.get());
        m_records.push_back(std::move(meta));
    }

    void Remove(MetaPage *meta) {
        manager.Remove(meta);
        m_oldestFirst.erase(std::find(m_oldestFirst.begin(), m_oldestFirst.end(), meta));
    }

    uint32_t SlotOf(const MetaPage *meta) const {
        return static_cast<uint32_t>((meta->first - piece) / (kSlotPages * kPage));
    }

    // The oldest metapage with a free run of count pages, by a plain walk.
    MetaPage *Scan(uint32_t count) const {
        for (MetaPage *meta : m_oldestFirst)
            if (meta->freePages.Largest() >= count) return meta;
        return nullptr;
    }

    MetaPageManager manager;
    uint8_t *piece = nullptr;

private:
    PageManagerNative *m_native;
    std::vector<std::unique_ptr<MetaPage>> m_records;
    std::vector<MetaPage *> m_oldestFirst;
};

// Random takes, give-backs and metapages retired and created anew: every
// take comes from the metapage the oldest-first scan picks, inside it, and
// every give-back finds the metapage that handed the run out.
TEST(MetaPageManager, TakesFromTheOldestMetaPageWithALongEnoughRun) {
    struct Case {
        uint32_t seed, slots, minPages, maxRequest;
    } cases[] = {
        {1, 1, 16, 16},  // one metapage: taken until full, then nothing
        {2, 5, 4, 6},    // few small metapages, requests often too long
        {3, 64, 16, 4},  // many metapages, short runs
        {4, 64, 8, 16},  // many metapages, runs up to a whole one
        {5, 200, 1, 20}, // sizes from one page, some requests fit none
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.seed);
        MetaPages metas(c.slots);
        ASSERT_NE(metas.piece, nullptr);
        MetaPageManager &manager = metas.manager;
        std::mt19937 rng(c.seed);
        auto pageCount = [&] { return c.minPages + rng() % (kSlotPages - c.minPages + 1); };
        for (uint32_t slot = 0; slot < c.slots; ++slot) metas.Add(slot, pageCount());
        std::vector<Taken> taken;
        uint32_t picks = 0;
        for (int step = 0; step < 4000; ++step) {
            if (taken.empty() || rng() % 5 < 3) {
                uint32_t count = 1 + rng() % c.maxRequest;
                MetaPage *expected = metas.Scan(count);
                MetaPage *from = nullptr;
                uint8_t *pages = manager.TakePages(count, &from);
                ASSERT_EQ(pages != nullptr, expected != nullptr) << "step " << step << " count " << count;
                if (!pages) continue;
                ASSERT_EQ(from, expected) << "step " << step << " count " << count;
                ASSERT_GE(pages, from->first);
                ASSERT_LE(pages + count * kPage, from->end);
                taken.push_back({pages, count, from});
                ++picks;
                continue;
            }
            size_t k = rng() % taken.size();
            Taken run = taken[k];
            taken.erase(taken.begin() + k);
            MetaPage *meta = manager.FindHolding(run.pages, run.count);
            ASSERT_EQ(meta, run.from) << "step " << step;
            manager.GiveBack(meta, run.pages, run.count);
            if (meta->usedPages || rng() % 2) continue;
            // An empty metapage retires; a younger one takes its slot.
            uint32_t slot = metas.SlotOf(meta);
            metas.Remove(meta);
            metas.Add(slot, pageCount());
        }
        EXPECT_GT(picks, 100u);
        EXPECT_EQ(manager.Count(), c.slots);
    }
}

} // namespace
