// The libzip source callback over a ParallelDeflater: open, read, stat (size and CRC-32 once the
// stream is complete) and the file's attributes from libzip's own file source; errors become
// libzip's error codes, since nothing may leave the callback as an exception.
#include "drivers/deflated_file_source.h"

#include <cerrno>
#include <cstdint>
#include <exception>
#include <memory>
#include <new>
#include <optional>
#include <span>
#include <system_error>

#include "drivers/parallel_deflate.h"

namespace drivers {

namespace {

class DeflatedFile {
public:
    DeflatedFile(std::filesystem::path path, ZipSource file_source)
        : path_(std::move(path)), file_source_(std::move(file_source))
    {
        zip_error_init(&error_);
    }
    DeflatedFile(const DeflatedFile&) = delete;
    DeflatedFile& operator=(const DeflatedFile&) = delete;
    ~DeflatedFile() { zip_error_fini(&error_); }

    zip_int64_t handle(void* data, zip_uint64_t length, zip_source_cmd_t command) noexcept
    {
        try {
            return handle_unguarded(data, length, command);
        } catch (const std::bad_alloc&) {
            zip_error_set(&error_, ZIP_ER_MEMORY, 0);
        } catch (const std::system_error& failure) {
            zip_error_set(&error_, ZIP_ER_READ, failure.code().value());
        } catch (const std::exception&) {
            // The file could not be read in full, or zlib failed; libzip names only the kind.
            zip_error_set(&error_, ZIP_ER_READ, errno != 0 ? errno : EIO);
        }
        return -1;
    }

private:
    zip_int64_t handle_unguarded(void* data, zip_uint64_t length, zip_source_cmd_t command)
    {
        switch (command) {
        case ZIP_SOURCE_OPEN:
            errno = 0;
            deflater_.emplace(path_);
            complete_ = false;
            return 0;
        case ZIP_SOURCE_READ: {
            const std::size_t got = deflater_->read(std::span(static_cast<char*>(data), length));
            if (got == 0) {
                complete_ = true;
                crc_ = deflater_->crc();
                size_ = deflater_->size();
            }
            return static_cast<zip_int64_t>(got);
        }
        case ZIP_SOURCE_CLOSE:
            deflater_.reset();
            return 0;
        case ZIP_SOURCE_STAT: {
            zip_stat_t* const st = ZIP_SOURCE_GET_ARGS(zip_stat_t, data, length, &error_);
            if (st == nullptr) return -1;
            st->comp_method = ZIP_CM_DEFLATE;
            st->encryption_method = ZIP_EM_NONE;
            st->valid |= ZIP_STAT_COMP_METHOD | ZIP_STAT_ENCRYPTION_METHOD | ZIP_STAT_SIZE;
            if (complete_) {
                // libzip asks again after the last byte and takes size and CRC from this answer.
                st->size = size_;
                st->crc = crc_;
                st->valid |= ZIP_STAT_CRC;
            } else {
                zip_stat_t file;
                if (zip_source_stat(file_source_.get(), &file) < 0 || (file.valid & ZIP_STAT_SIZE) == 0) {
                    zip_error_set(&error_, ZIP_ER_READ, EIO);
                    return -1;
                }
                st->size = file.size;
            }
            return sizeof(zip_stat_t);
        }
        case ZIP_SOURCE_GET_FILE_ATTRIBUTES: {
            auto* const attributes = ZIP_SOURCE_GET_ARGS(zip_file_attributes_t, data, length, &error_);
            if (attributes == nullptr) return -1;
            if (zip_source_get_file_attributes(file_source_.get(), attributes) < 0) {
                zip_error_set(&error_, ZIP_ER_READ, EIO);
                return -1;
            }
            return sizeof(zip_file_attributes_t);
        }
        case ZIP_SOURCE_ERROR:
            return zip_error_to_data(&error_, data, length);
        case ZIP_SOURCE_SUPPORTS:
            return zip_source_make_command_bitmap(ZIP_SOURCE_OPEN, ZIP_SOURCE_READ, ZIP_SOURCE_CLOSE, ZIP_SOURCE_STAT,
                                                  ZIP_SOURCE_ERROR, ZIP_SOURCE_FREE, ZIP_SOURCE_SUPPORTS,
                                                  ZIP_SOURCE_GET_FILE_ATTRIBUTES, -1);
        default:
            zip_error_set(&error_, ZIP_ER_OPNOTSUPP, 0);
            return -1;
        }
    }

    std::filesystem::path path_;
    ZipSource file_source_;  // asked for the file's size and attributes
    std::optional<ParallelDeflater> deflater_;
    bool complete_ = false;
    std::uint32_t crc_ = 0;
    std::uint64_t size_ = 0;
    zip_error_t error_;
};

zip_int64_t callback(void* state, void* data, zip_uint64_t length, zip_source_cmd_t command)
{
    auto* const file = static_cast<DeflatedFile*>(state);
    if (command == ZIP_SOURCE_FREE) {
        const std::unique_ptr<DeflatedFile> owned(file);  // libzip owned it until now
        return 0;
    }
    return file->handle(data, length, command);
}

}  // namespace

zip_source_t* deflated_file_source(const std::filesystem::path& file, ZipSource file_source, zip_error_t* error)
{
    auto state = std::make_unique<DeflatedFile>(file, std::move(file_source));
    zip_source_t* const source = zip_source_function_create(callback, state.get(), error);
    if (source == nullptr) return nullptr;
    static_cast<void>(state.release());  // freed by the callback's ZIP_SOURCE_FREE
    return source;
}

}  // namespace drivers
