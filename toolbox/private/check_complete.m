function check_complete(f)
% CHECK_COMPLETE  F must end cleanly: no tag or header cut short, no block
%   left open (zor:truncated, saying what is missing, otherwise). Readers
%   that need every tag of the file call it.
what = check_missing(f);
if ~isempty(what)
  base_fail('truncated', f.file, '%s', what);
end
end
