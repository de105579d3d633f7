#include "journal/JournalSearch.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <string>
#include <string_view>

#include "journal/JournalTypes.h"

namespace orvanta {
namespace {

// One key: id (8), time (8), end of the entry's texts in the block's text (4), outcome (1).
constexpr size_t kKeyBytes = 21;

void PutLittle(std::string& out, std::uint64_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) out.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
}

std::uint64_t GetLittle(const char* in, int bytes) {
  std::uint64_t value = 0;
  for (int i = bytes - 1; i >= 0; --i) value = (value << 8) | static_cast<unsigned char>(in[i]);
  return value;
}

struct Key {
  std::int64_t id = 0;
  std::int64_t time = 0;
  std::uint32_t end = 0;
  std::uint8_t outcome = 0;
};

Key KeyAt(std::string_view keys, size_t i) {
  const char* k = keys.data() + i * kKeyBytes;
  return {static_cast<std::int64_t>(GetLittle(k, 8)),
          static_cast<std::int64_t>(GetLittle(k + 8, 8)),
          static_cast<std::uint32_t>(GetLittle(k + 16, 4)), static_cast<std::uint8_t>(k[20])};
}

std::uint8_t OutcomeCode(std::string_view text) {
  // A text this program does not know (a newer one's) counts as the cautious reading, as the
  // window shows it.
  return static_cast<std::uint8_t>(
      JournalOutcomeFromText(std::string(text)).value_or(JournalOutcome::kUncertain));
}

// ASCII letters to lower case, eight bytes at a time; other bytes (UTF-8 included) stay.
void FoldAsciiInto(char* out, const char* text, std::size_t size) {
  constexpr std::uint64_t kOnes = 0x0101010101010101ULL;
  constexpr std::uint64_t kHigh = 0x8080808080808080ULL;
  size_t i = 0;
  for (; i + 8 <= size; i += 8) {
    std::uint64_t x = 0;
    std::memcpy(&x, text + i, 8);
    // A byte gets 0x20 added exactly when it is 'A'..'Z'; bytes of 0x80 and up stay.
    const std::uint64_t low = x & ~kHigh;
    const std::uint64_t atLeastA = low + kOnes * (0x80 - 'A');
    const std::uint64_t aboveZ = low + kOnes * (0x80 - 'Z' - 1);
    const std::uint64_t upper = atLeastA & ~aboveZ & ~x & kHigh;
    x |= upper >> 2;
    std::memcpy(out + i, &x, 8);
  }
  for (; i < size; ++i) {
    const char c = text[i];
    out[i] = c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
  }
}

// Packs the rows of one block as they come (in id order) and writes it when the next block
// begins.
class BlockWriter {
 public:
  explicit BlockWriter(Database& db) : db_(db) {}

  DbStatus Add(const DbRow& row) {
    const std::int64_t id = row.Int(0);
    const std::int64_t block = id / kSearchBlockEntries;
    if (block != block_) {
      if (DbStatus written = Flush(); !written) return written;
      block_ = block;
    }
    const std::int64_t time = row.Int(1);
    earliest_ = std::min(earliest_, time);
    latest_ = std::max(latest_, time);
    lastId_ = id;
    for (int column = 3; column <= 7; ++column) {
      const std::string_view field = row.Bytes(column);
      const size_t at = text_.size();
      text_.resize(at + field.size());
      FoldAsciiInto(text_.data() + at, field.data(), field.size());
      text_.push_back('\0');
    }
    PutLittle(keys_, static_cast<std::uint64_t>(id), 8);
    PutLittle(keys_, static_cast<std::uint64_t>(time), 8);
    PutLittle(keys_, text_.size(), 4);
    keys_.push_back(static_cast<char>(OutcomeCode(row.Bytes(2))));
    return DbStatus::Ok();
  }

  DbStatus Flush() {
    if (keys_.empty()) return DbStatus::Ok();
    DbStatus written = db_.Execute(
        "INSERT OR REPLACE INTO 发布记录检索表 (块, 最早时间, 最晚时间, 最后编号, 键, 文本)"
        " VALUES (?, ?, ?, ?, ?, ?)",
        {block_, earliest_, latest_, lastId_, std::string_view(keys_), std::string_view(text_)});
    keys_.clear();
    text_.clear();
    earliest_ = std::numeric_limits<std::int64_t>::max();
    latest_ = std::numeric_limits<std::int64_t>::min();
    return written;
  }

 private:
  Database& db_;
  std::int64_t block_ = -1;
  std::int64_t earliest_ = std::numeric_limits<std::int64_t>::max();
  std::int64_t latest_ = std::numeric_limits<std::int64_t>::min();
  std::int64_t lastId_ = 0;
  std::string keys_;
  std::string text_;
};

DbResult<std::int64_t> LastJournalId(Database& db) {
  return db.First("SELECT ifnull(max(id), 0) FROM 发布记录表", {},
                  [](const DbRow& r) { return r.Int(0); });
}

}  // namespace

DbStatus RefreshSearchBlocks(Database& db, std::int64_t firstId, std::int64_t lastId) {
  if (lastId < firstId) return DbStatus::Ok();
  const std::int64_t firstBlock = firstId / kSearchBlockEntries;
  const std::int64_t lastBlock = lastId / kSearchBlockEntries;
  // Blocks whose rows are all gone must go too: removed first, written again from the rows.
  if (DbStatus removed = db.Execute("DELETE FROM 发布记录检索表 WHERE 块 BETWEEN ? AND ?",
                                    {firstBlock, lastBlock});
      !removed) {
    return removed;
  }
  BlockWriter writer(db);
  DbStatus failed = DbStatus::Ok();
  DbStatus read = db.ForEach(
      "SELECT id, 时间, 结果, 标题, 原因, 配置, 账号, 信息编号 FROM 发布记录表"
      " WHERE id BETWEEN ? AND ? ORDER BY id",
      {firstBlock * kSearchBlockEntries, lastBlock * kSearchBlockEntries + kSearchBlockEntries - 1},
      [&](const DbRow& row) {
        if (failed) failed = writer.Add(row);
      });
  if (!read) return read;
  if (!failed) return failed;
  return writer.Flush();
}

DbStatus ClearSearchBlocks(Database& db) {
  return db.Execute("DELETE FROM 发布记录检索表");
}

DbResult<bool> SearchBlocksCurrent(Database& db) {
  // Rows are only ever added at the end or all removed, and every writer of this schema keeps
  // the blocks in the same transaction; so blocks that end where the rows end are whole.
  DbResult<std::int64_t> lastRow = LastJournalId(db);
  if (lastRow.IsFailed()) return DbResult<bool>::Failure(lastRow.Error());
  DbResult<std::int64_t> lastIndexed =
      db.First("SELECT 最后编号 FROM 发布记录检索表 ORDER BY 块 DESC LIMIT 1", {},
               [](const DbRow& r) { return r.Int(0); });
  if (lastIndexed.IsFailed()) return DbResult<bool>::Failure(lastIndexed.Error());
  return lastIndexed.ValueOr(0) == lastRow.ValueOr(0);
}

DbStatus RepairSearchBlocks(Database& db) {
  // Asked first without a transaction: a file that needs nothing is not locked for writing.
  DbResult<bool> current = SearchBlocksCurrent(db);
  if (!current.HasValue()) return DbStatus::FailureOf(current);
  if (*current) return DbStatus::Ok();
  DbResult<Transaction> tx = db.Begin();
  if (!tx.HasValue()) return DbStatus::FailureOf(tx);
  current = SearchBlocksCurrent(db);  // another program may have built them meanwhile
  if (!current.HasValue()) return DbStatus::FailureOf(current);
  if (*current) return DbStatus::Ok();
  DbResult<std::int64_t> lastRow = LastJournalId(db);
  if (!lastRow.HasValue()) return DbStatus::FailureOf(lastRow);
  if (DbStatus cleared = ClearSearchBlocks(db); !cleared) return cleared;
  if (DbStatus built = RefreshSearchBlocks(db, 0, *lastRow); !built) return built;
  return tx->Commit();
}

DbResult<std::vector<JournalCursor>> FindJournalText(Database& db, const JournalFilter& filter) {
  using Result = DbResult<std::vector<JournalCursor>>;
  std::vector<JournalCursor> found;
  std::string needle(filter.text.size(), '\0');
  FoldAsciiInto(needle.data(), filter.text.data(), filter.text.size());
  if (needle.empty() || needle.find('\0') != std::string::npos) return found;
  const std::int64_t from = filter.fromUtc.value_or(std::numeric_limits<std::int64_t>::min());
  const std::int64_t to = filter.toUtc.value_or(std::numeric_limits<std::int64_t>::max());
  if (filter.toUtc && to <= from) return found;
  unsigned outcomes = 0;
  for (JournalOutcome o : filter.outcomes) outcomes |= 1u << static_cast<unsigned>(o);
  if (outcomes == 0) outcomes = ~0u;
  bool inOrder = true;  // ascending by (time, id) so far, as the ids come
  DbStatus read = db.ForEach(
      // The times first in the row: a block outside the range is passed over without its texts.
      "SELECT 键, 文本 FROM 发布记录检索表 WHERE 最晚时间 >= ? AND 最早时间 <= ?",
      {from, filter.toUtc ? to - 1 : to}, [&](const DbRow& row) {
        const std::string_view keys = row.Bytes(0);
        const std::string_view text = row.Bytes(1);
        const size_t count = keys.size() / kKeyBytes;
        size_t entry = 0;
        size_t pos = 0;
        while (entry < count && pos + needle.size() <= text.size()) {
          const void* hit =
              memmem(text.data() + pos, text.size() - pos, needle.data(), needle.size());
          if (!hit) break;
          const auto at = static_cast<size_t>(static_cast<const char*>(hit) - text.data());
          Key key = KeyAt(keys, entry);
          while (key.end <= at && ++entry < count) key = KeyAt(keys, entry);
          if (entry == count) break;
          if (key.time >= from && (!filter.toUtc || key.time < to) && key.outcome < 32 &&
              (outcomes >> key.outcome & 1u)) {
            const JournalCursor cursor{key.time, key.id};
            if (!found.empty()) {
              const JournalCursor& last = found.back();
              inOrder = inOrder && (last.timeUtc < cursor.timeUtc ||
                                    (last.timeUtc == cursor.timeUtc && last.id < cursor.id));
            }
            found.push_back(cursor);
          }
          pos = key.end;  // one entry counts once, however often it holds the text
          ++entry;
        }
      });
  if (!read) return Result::Failure(read.Error());
  // Ids mostly come in time order, so the newest-first order is usually just the reverse.
  if (inOrder) {
    std::reverse(found.begin(), found.end());
  } else {
    std::sort(found.begin(), found.end(), [](const JournalCursor& a, const JournalCursor& b) {
      return a.timeUtc != b.timeUtc ? a.timeUtc > b.timeUtc : a.id > b.id;
    });
  }
  return found;
}

}  // namespace orvanta
