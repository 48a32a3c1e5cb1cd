// JSON the programs print, read by python3: fields picked by an expression, and the
// check against a layout file (JSON Schema, with python3's jsonschema module).
#ifndef DES_TESTS_JSONREADING_H
#define DES_TESTS_JSONREADING_H

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "process.h"

// Fields of a JSON text, read by python3's json module as j: what `expression` prints.
// (Every call starts python3: a test with many texts reads them in one call, as a list.)
inline std::string jsonfields(const std::string &json, const std::string &expression)
{
    runresult r =
        runcommand({"/usr/bin/env", "python3", "-c",
                    "import json, math, sys\nj = json.load(sys.stdin)\nprint(" + expression + ")"},
                   json, bindir());
    EXPECT_EQ(r.status, 0) << r.err;
    return r.out;
}

// JSON texts as one JSON list.
inline std::string jsonlist(const std::vector<std::string> &jsons)
{
    std::string all = "[";
    for (const std::string &j : jsons)
        all += (all.size() > 1 ? ",\n" : "") + j;
    return all + "]";
}

// What is wrong with JSON texts against the layout file `schema` (a path), or "": each
// problem as "text number: where: what".
inline std::string schemaproblems(const std::vector<std::string> &jsons, const std::string &schema)
{
    runresult r = runcommand(
        {"/usr/bin/env", "python3", "-c",
         "import json, sys\n"
         "try:\n"
         "    import jsonschema\n"
         "except ImportError:\n"
         "    print('python3 jsonschema module missing: install python3-jsonschema'); sys.exit()\n"
         "raw = sys.stdin.buffer.read()\n"
         "try:\n"
         "    texts = json.loads(raw.decode('utf-8', errors='strict'))\n"
         "except ValueError as e:\n"
         "    print('not JSON in UTF-8:', e); sys.exit()\n"
         "v = jsonschema.Draft202012Validator(json.load(open(sys.argv[1])))\n"
         "for i, j in enumerate(texts):\n"
         "    for e in v.iter_errors(j):\n"
         "        print(i, '/'.join(map(str, e.absolute_path)) + ':', e.message)\n",
         schema},
        jsonlist(jsons), bindir());
    return r.status == 0 ? r.out : "python3 failed: " + r.err;
}

#endif
